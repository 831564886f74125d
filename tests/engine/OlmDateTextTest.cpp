/*
 * Tests date text conversions: to display text, parsing into QDateTime, and to FILETIME text
 * counted in 100-nanosecond ticks since 1601-01-01 UTC. It also tests how FILETIME text is
 * displayed. Tests whose results depend on the local zone set it with ScopedTimeZone.
 */
#include "OlmDateText.h"
#include "COlmEngine.h"
#include "ItemTestSupport.h"

#include <gtest/gtest.h>

TEST(OlmDateText, DisplayTextReplacesTheT)
{
    struct Case
    {
        const char* olm;
        const char* display;
    };
    // Only the T is swapped for a space, so an empty text becomes a single space.
    const Case cases[] = {
        {"2011-07-08T12:08:34", "2011-07-08 12:08:34"},
        {"2011-07-08T12:08:34.250Z", "2011-07-08 12:08:34.250Z"}, // a suffix is carried along
        {"", " "},
        {"2011-07-08", "2011-07-08 "}, // a date alone gets no made-up time
        {"2011-07-08 12:08:34", "2011-07-08 12:08:34"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OlmDateToDisplayText(QString::fromLatin1(c.olm)), QString::fromLatin1(c.display)) << c.olm;
    }
}

TEST(OlmDateText, ParseReadsBothFormsAndRejectsWhatIsNoDate)
{
    const QDateTime expected(QDate(2011, 7, 8), QTime(12, 8, 34), Qt::UTC);
    EXPECT_EQ(COlmEngine::ParseOlmDateTime(QStringLiteral("2011-07-08T12:08:34"), Qt::UTC), expected);
    EXPECT_EQ(COlmEngine::ParseOlmDateTime(QStringLiteral("2011-07-08 12:08:34"), Qt::UTC), expected);
    // Without a spec the result is local time, and a date with only a trailing space parses as
    // midnight.
    EXPECT_EQ(COlmEngine::ParseOlmDateTime(QStringLiteral("2011-07-08 ")).time(), QTime(0, 0));
    EXPECT_EQ(COlmEngine::ParseOlmDateTime(QStringLiteral("2011-07-08 12:08:34")).timeSpec(), Qt::LocalTime);

    // Month 0 or 13, 30 February, hour 24, a partial date or time, and non-digits all give an
    // invalid date.
    const char* invalid[] = {
        "",           " ",       "2011-00-08 12:08:34", "2011-13-08",   "2011-02-30",       "2011-07-08 24:00:00",
        "2011-07-0x", "2011-07", "20a1-07-08",          "2011-07-08 1", "garbage text here"};
    for (const char* text : invalid) {
        EXPECT_FALSE(COlmEngine::ParseOlmDateTime(QString::fromLatin1(text)).isValid()) << text;
    }
}

TEST(OlmDateText, FileTimeOfUtcTexts)
{
    // The date alone is 43714 seconds (12:08:34) earlier, so its tick count is 437140000000
    // smaller.
    EXPECT_EQ(OlmDateToFileTimeText(QStringLiteral("2011-07-08T12:08:34")), QStringLiteral("129546005140000000"));
    EXPECT_EQ(OlmDateToFileTimeText(QStringLiteral("2011-07-08 12:08:34")), QStringLiteral("129546005140000000"));
    EXPECT_EQ(OlmDateToFileTimeText(QStringLiteral("2011-07-08")), QStringLiteral("129545568000000000"));
    EXPECT_EQ(OlmDateToFileTimeText(QStringLiteral("1601-01-01T00:00:00")), QStringLiteral("0"));

    // Unreadable texts give nothing rather than a made-up date.
    const char* unreadable[] = {"", "2011-13-08T00:00:00", "2011-0", "1600-12-31T23:59:59", "n/a", "2011-07-08Tab"};
    // A date before 1601 is rejected, and both the UTC and the local converter must give empty
    // text.
    for (const char* text : unreadable) {
        EXPECT_TRUE(OlmDateToFileTimeText(QString::fromLatin1(text)).isEmpty()) << text;
        EXPECT_TRUE(LocalDateToFileTimeText(QString::fromLatin1(text)).isEmpty()) << text;
    }
    EXPECT_TRUE(DisplayTextToLocalTime(QString()).isEmpty());
    EXPECT_TRUE(DisplayTextToLocalTime(QStringLiteral("n/a")).isEmpty());

    // A FILETIME as the date value the export gate is given: the same instant in local time.
    const QDateTime gateDate = OleDateFromFileTime(129546005140000000);
    // QDateTime equality compares instants, so the local result equals the UTC time. A negative
    // tick count gives an invalid date.
    EXPECT_EQ(gateDate.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(gateDate, QDateTime(QDate(2011, 7, 8), QTime(12, 8, 34), Qt::UTC));
    EXPECT_FALSE(OleDateFromFileTime(-1).isValid());
}

TEST(OlmDateText, FileTimeDisplayUsesTwentyFourHoursWithDesignator)
{
    // Under UTC, 129546126000000000 is 55800 seconds past midnight, which is 15:30 on 8 July 2011.
    // Leading spaces and trailing non-digits are ignored.
    ScopedTimeZone zone("UTC");
    EXPECT_EQ(FormatFileTimeForDisplay(QStringLiteral("129546126000000000")),
              QStringLiteral("Fri 07/08/2011 15:30 PM"));
    EXPECT_EQ(FormatFileTimeForDisplay(QStringLiteral("  129545895000000000xyz")),
              QStringLiteral("Fri 07/08/2011 09:05 AM"));
    // Zero, empty, non-numeric, negative and 1000000 ticks all give empty text.
    const char* empty[] = {"0", "", "abc", "-5", "1000000"};
    for (const char* text : empty) {
        EXPECT_TRUE(FormatFileTimeForDisplay(QString::fromLatin1(text)).isEmpty()) << text;
    }
    EXPECT_FALSE(FormatFileTimeForDisplay(QStringLiteral("99999999999999999999999")).isEmpty()); // saturates
}

// Item times are UTC. A local text is shifted once, from its own instant's offset, the date
// moving with the time, and it turns back into the same UTC FILETIME.
TEST(OlmDateText, ZoneConventionHoldsAcrossZones)
{
    struct Case
    {
        const char* zone;
        const char* utc;
        const char* local;
        const char* shown;
    };
    // Kolkata is UTC+5:30, so 20:45:10 becomes 02:15:10 the next day. New York is UTC-4 in July
    // and UTC-5 in January. 07:30 UTC on 13 March 2011 falls after the daylight switch, so it
    // gives 03:30.
    const Case cases[] = {
        {"UTC", "2011-07-08 20:45:10", "2011-07-08 20:45:10", "Fri 07/08/2011 20:45 PM"},
        {"Asia/Kolkata", "2011-07-08 20:45:10", "2011-07-09 02:15:10", "Sat 07/09/2011 02:15 AM"},
        {"Asia/Kolkata", "2011-07-08 12:08:34", "2011-07-08 17:38:34", "Fri 07/08/2011 17:38 PM"},
        {"America/New_York", "2011-07-08 02:15:10", "2011-07-07 22:15:10", "Thu 07/07/2011 22:15 PM"}, // EDT
        {"America/New_York", "2011-01-08 20:45:10", "2011-01-08 15:45:10", "Sat 01/08/2011 15:45 PM"}, // EST
        {"America/New_York", "2011-03-13 07:30:00", "2011-03-13 03:30:00",
         "Sun 03/13/2011 03:30 AM"}, // after the change
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        const QString utc = QString::fromLatin1(c.utc);
        const QString local = DisplayTextToLocalTime(utc);
        EXPECT_EQ(local, QString::fromLatin1(c.local)) << c.zone << " " << c.utc;

        const QString fileTime = OlmDateToFileTimeText(utc);
        // Read back in the current zone, the local text must give the same FILETIME as the UTC
        // text.
        EXPECT_EQ(LocalDateToFileTimeText(local), fileTime) << c.zone << " " << c.utc;
        EXPECT_EQ(FormatFileTimeForDisplay(fileTime), QString::fromLatin1(c.shown)) << c.zone << " " << c.utc;
        EXPECT_EQ(FormatFileTimeForDisplay(LocalDateToFileTimeText(local)), QString::fromLatin1(c.shown)) << c.zone;

        // Parsing the local text without a spec and converting it to UTC must give the instant
        // parsed from the UTC text.
        EXPECT_EQ(COlmEngine::ParseOlmDateTime(local).toUTC(), COlmEngine::ParseOlmDateTime(utc, Qt::UTC)) << c.zone;
    }
}
