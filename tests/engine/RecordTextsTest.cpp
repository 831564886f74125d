/*
 * Checks the plain-text and property-list renderings of contact, calendar-event and task records.
 * A contact's card text is its upper-cased display name followed by section headers that appear
 * even when empty, while the property lists write each filled field as a tagged line, in a fixed
 * order, with dates turned into file-time numbers. ScopedTimeZone pins the local zone to
 * Asia/Kolkata (UTC+5:30), so a field read as UTC and a field read as local time would be 5:30
 * apart if either were converted the other way.
 */
#include "CCalendarEventRecord.h"
#include "CContactRecord.h"
#include "CTaskRecord.h"
#include "ItemPropertyText.h"
#include "ItemTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The tail that every card carries, empty sections included; the HOME line is followed by CRLF and
// a single space.
const QString kSectionHeaders = QStringLiteral("\r\nPHONE DETAILS:\r\n"
                                               "\r\nINTERNET DETAILS:\r\n"
                                               "\r\nADDRESS(s) DETAILS:\r\nWORK :\r\n"
                                               "HOME :\r\n "
                                               "\r\nPERSONAL DETAILS:\r\n"
                                               "\r\nCUSTOMDATA DETAILS:\r\n");

// Builds one property-list line, "<ITEM>NAME : value</ITEM>" plus CRLF, the form that
// FormatItemList and the event and task lists are compared against.
QString Line(const char* name, const QString& value)
{
    return QStringLiteral("<ITEM>") + QString::fromLatin1(name) + QStringLiteral(" : ") + value +
           QStringLiteral("</ITEM>\r\n");
}

} // namespace

TEST(RecordTexts, CardTextIsTheUpperCasedNameThenLabelledLinesUnderEveryHeader)
{
    CContactRecord contact;
    contact.DisplayName = QStringLiteral("Jürgen de Vries");
    // Only a to z are upper-cased, so "ü" stays lower case in "JüRGEN"; the name line ends with
    // "\r\n\n" before the headers.
    EXPECT_EQ(contact.FormatText(), QStringLiteral("JüRGEN DE VRIES\r\n\n") + kSectionHeaders); // only a-z change

    contact.FirstName = QStringLiteral("Jürgen");
    contact.CellPhone = QStringLiteral("+31 6 1234");
    contact.HomeCity = QStringLiteral("Utrecht");
    contact.CustomData8 = QStringLiteral("eight");
    const QString text = contact.FormatText();
    // Filled fields appear as "Label : value" in their section: First Name right after the name,
    // Mobile under PHONE DETAILS, City under HOME with a leading space, and Custom8Data as the
    // very last line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("JüRGEN DE VRIES\r\n\nFirst Name : Jürgen\r\n\r\nPHONE DETAILS:\r\n"
                                               "Mobile : +31 6 1234\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("HOME :\r\n City : Utrecht\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("CUSTOMDATA DETAILS:\r\nCustom8Data : eight\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("FILE UNDER"))); // so a card shows no title line
}

TEST(RecordTexts, ContactPropertyListWritesEachFieldUnderEveryNameAndDatesAsFileTimes)
{
    ScopedTimeZone zone("Asia/Kolkata"); // contact dates are UTC: no shift
    CContactRecord contact;
    contact.DisplayName = QStringLiteral("Ann Lee");
    contact.BusinessCompany = QStringLiteral("Lee & Co");
    contact.BusinessState = QStringLiteral("CA");
    contact.Birthday = QStringLiteral("2000-01-01 00:00:00");
    // One field may be written under several names: the company as YOMI COMPANY NAME and COMPANY
    // NAME, the state under two address names, and the display name as FILE UNDER and ORIGINAL
    // DISPLAY NAME. 125911584000000000 is 2000-01-01 00:00 UTC counted in 100-nanosecond ticks,
    // and the Kolkata zone leaves it unchanged.
    EXPECT_EQ(contact.FormatItemList().toStdString(),
              QString(Line("YOMI COMPANY NAME", QStringLiteral("Lee & Co")) +
                      Line("FILE UNDER", QStringLiteral("Ann Lee")) + Line("WORK ADDRESS STATE", QStringLiteral("CA")) +
                      Line("ORIGINAL DISPLAY NAME", QStringLiteral("Ann Lee")) +
                      Line("COMPANY NAME", QStringLiteral("Lee & Co")) +
                      Line("BUSINESS ADDRESS  STATE OR PROVINCE", QStringLiteral("CA")) +
                      Line("BIRTHDAY", QStringLiteral("125911584000000000")))
                  .toStdString());

    // Empty fields write no line: without a display name there is no FILE UNDER or display-name
    // line, and an empty birthday writes no BIRTHDAY.
    contact.DisplayName.clear();
    contact.Birthday.clear();
    const QString list = contact.FormatItemList();
    EXPECT_FALSE(list.contains(QStringLiteral("FILE UNDER")));
    EXPECT_FALSE(list.contains(QStringLiteral("DISPLAY NAME")));
    EXPECT_FALSE(list.contains(QStringLiteral("BIRTHDAY")));
}

TEST(RecordTexts, EventAndTaskPropertyListsInTheirOrderWithTimesAsUtcFileTimes)
{
    ScopedTimeZone zone("Asia/Kolkata");
    CCalendarEventRecord event;
    event.Location = QStringLiteral("Room 4");
    event.IsAllDayEvent = QStringLiteral("0E0");
    event.AttendeeList = QStringLiteral("bob@example.com;dora@example.com");
    // Only filled fields appear, Location before AllDayEvent before All Attendees; the all-day
    // value "0E0" is copied as text.
    EXPECT_EQ(event.FormatEventItemList(), Line("Location", QStringLiteral("Room 4")) +
                                               Line("AllDayEvent", QStringLiteral("0E0")) +
                                               Line("All Attendees", event.AttendeeList));
    event.StartTime = QStringLiteral("2000-01-01 00:00:00"); // UTC, as read
    event.EndTime = QStringLiteral("2000-01-01 00:00:01");
    event.CategoryList = QStringLiteral("Work,Finance");
    // Start and end lead the list, then Location and Categories. The end is one second later,
    // 125911584010000000, ten million 100-nanosecond ticks more, and both are UTC values not
    // shifted by Kolkata's offset.
    EXPECT_TRUE(event.FormatEventItemList().startsWith(Line("START TIME", QStringLiteral("125911584000000000")) +
                                                       Line("END TIME", QStringLiteral("125911584010000000")) +
                                                       Line("Location", QStringLiteral("Room 4")) +
                                                       Line("Categories", QStringLiteral("Work,Finance"))));

    CTaskRecord task;
    // Task dates are read as local time: 05:30 in Kolkata (UTC+5:30) is midnight UTC, so the due
    // date gives the same file time as the event start.
    task.DueDateTime = QStringLiteral("2000-01-01 05:30:00"); // local time, as read: midnight UTC
    EXPECT_EQ(task.FormatTaskItemList(), Line("DUE DATE", QStringLiteral("125911584000000000")));
    task.StartDateTime = task.DueDateTime;
    // With both dates set, START DATE comes first; its line reads without the ITEM tags.
    EXPECT_EQ(GetItemTextLine(task.FormatTaskItemList(), 0), QStringLiteral("START DATE : 125911584000000000"));
}
