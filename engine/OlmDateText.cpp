/*
 * Converts dates between the OLM text form, display texts, QDateTime values and FILETIME numbers.
 * ParseDateText reads the fields at fixed positions through ReadField and builds a QDateTime in
 * the zone it is given. FormatDisplayText and FormatFileTimeForDisplay turn such values back into
 * text. The FILETIME helpers go through milliseconds since the Unix epoch. UTC and local time are
 * shifted only through QDateTime's toLocalTime and toUTC.
 */
#include "OlmDateText.h"

#include "NumericText.h"

#include <limits>

namespace {

// FILETIME of the Unix epoch.
constexpr qint64 kEpochFileTime = 116444736000000000LL;
// A FILETIME tick is 100 ns, so one millisecond is 10000 ticks.
constexpr qint64 kTicksPerMSec = 10000;

// Two (or, for the year, four) digits at a fixed position; none when they are not digits.
// A field that lies wholly past the end of the text reads as 0 (a date without a time).
std::optional<int> ReadField(const QString& text, qsizetype pos, qsizetype len, bool optional)
{
    // A text that ends after its date, such as "2011-07-08" (10 characters), reads its hour,
    // minute and second as 0. A missing date field makes the text invalid.
    if (pos >= text.size()) {
        return optional ? std::optional<int>(0) : std::nullopt;
    }
    // A field that is only partly there, as in "2011-07-08 1", is damage rather than a missing
    // time.
    if (pos + len > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (qsizetype i = pos; i < pos + len; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

QString FormatDisplayText(const QDateTime& dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

QString OlmDateToDisplayText(const QString& text)
{
    // For "2011-07-08T12:08:34", t is 10 and the time is "12:08:34".
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    QString time;
    if (t >= 0) {
        time = text.mid(t + 1);
    } else {
        // Only the date part is repeated by a literal reading; keep what follows it instead.
        time = text.mid(10);
        if (time.startsWith(QLatin1Char(' '))) {
            time.remove(0, 1);
        }
    }
    return text.left(10) + QLatin1Char(' ') + time;
}

QDateTime ParseDateText(const QString& text, Qt::TimeSpec zone)
{
    const std::optional<int> year = ReadField(text, 0, 4, false);
    const std::optional<int> month = ReadField(text, 5, 2, false);
    const std::optional<int> day = ReadField(text, 8, 2, false);
    const std::optional<int> hour = ReadField(text, 11, 2, true);
    const std::optional<int> minute = ReadField(text, 14, 2, true);
    const std::optional<int> second = ReadField(text, 17, 2, true);
    if (!year || !month || !day || !hour || !minute || !second) {
        return {};
    }
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // QDate and QTime reject out-of-range fields, such as month 13, February 30 or hour 24, so
    // such texts give an invalid result.
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, zone);
}

QString DisplayTextToLocalTime(const QString& text)
{
    const QDateTime utc = ParseDateText(text, Qt::UTC);
    return utc.isValid() ? FormatDisplayText(utc.toLocalTime()) : QString();
}

std::optional<qint64> FileTimeFromDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    const QDateTime utc = dateTime.toUTC();
    // Years outside this range give no FILETIME.
    if (utc.date().year() < 1601 || utc.date().year() > 30827) {
        return std::nullopt;
    }
    // Worked example: 1970-01-01 00:00:00 UTC is 0 ms, which gives 116444736000000000.
    return utc.toMSecsSinceEpoch() * kTicksPerMSec + kEpochFileTime;
}

QDateTime DateTimeFromFileTime(qint64 fileTime)
{
    // Negative numbers are not times and give an invalid value.
    if (fileTime < 0) {
        return {};
    }
    const qint64 sinceEpoch = fileTime - kEpochFileTime;
    // Floor division, so that times before 1970 do not round towards the epoch.
    qint64 msecs = sinceEpoch / kTicksPerMSec;
    // Worked example: a sinceEpoch of -1 divides to 0 with remainder -1, so msecs becomes -1
    // instead of 0.
    if (sinceEpoch % kTicksPerMSec < 0) {
        --msecs;
    }
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QString OlmDateToFileTimeText(const QString& text)
{
    const std::optional<qint64> fileTime = FileTimeFromDateTime(ParseDateText(text, Qt::UTC));
    return fileTime ? QString::number(*fileTime) : QString();
}

QString LocalDisplayTextToUtc(const QString& text)
{
    const QDateTime local = ParseDateText(text, Qt::LocalTime);
    return local.isValid() ? FormatDisplayText(local.toUTC()) : QString();
}

QString LocalDateToFileTimeText(const QString& text)
{
    const std::optional<qint64> fileTime = FileTimeFromDateTime(ParseDateText(text, Qt::LocalTime));
    return fileTime ? QString::number(*fileTime) : QString();
}

QDateTime OleDateFromFileTime(qint64 fileTime)
{
    return DateTimeFromFileTime(fileTime).toLocalTime();
}

QString FormatFileTimeForDisplay(const QString& text)
{
    // A text that is not a number reads as 0, which is 1601. That year is 1900 or earlier, so the
    // result is empty.
    const QDateTime local = DateTimeFromFileTime(DecimalTextToInt64(text)).toLocalTime();
    if (!local.isValid() || local.date().year() <= 1900) {
        return {};
    }
    // dayOfWeek counts Monday as 1 to Sunday as 7, hence the index minus one.
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::asprintf("%s %02d/%02d/%04d %02d:%02d %s", kDays[d.dayOfWeek() - 1], d.month(), d.day(), d.year(),
                             t.hour(), t.minute(), t.hour() < 12 ? "AM" : "PM");
}
