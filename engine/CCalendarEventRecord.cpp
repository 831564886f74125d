/*
 * Maps the calendar event members to their OPF attribute names and value forms through a fixed
 * table, and formats an event as labelled text lines. Fields returns the same static table on
 * every call. LocalStartText and FormatEventItemList read the members that the table names.
 */
#include "CCalendarEventRecord.h"

#include "ItemPropertyText.h"
#include "OlmDateText.h"

const std::array<ItemField<CCalendarEventRecord>, 20>& CCalendarEventRecord::Fields()
{
    // Each entry pairs a member pointer with its attribute name and the form its value takes. The
    // array holds exactly 20 entries: one more would not compile, and one fewer would leave a
    // default entry at the end.
    static const std::array<ItemField<CCalendarEventRecord>, 20> kFields = {{
        {&CCalendarEventRecord::AttendeeList, "OPFCalendarEventCopyAttendeeList", ItemValueForm::Attendees},
        {&CCalendarEventRecord::Description, "OPFCalendarEventCopyDescription", ItemValueForm::Content},
        {&CCalendarEventRecord::DescriptionPlain, "OPFCalendarEventCopyDescriptionPlain", ItemValueForm::Content},
        {&CCalendarEventRecord::EndTime, "OPFCalendarEventCopyEndTime", ItemValueForm::DisplayDate},
        {&CCalendarEventRecord::FreeBusyStatus, "OPFCalendarEventCopyFreeBusyStatus", ItemValueForm::Content},
        {&CCalendarEventRecord::Location, "OPFCalendarEventCopyLocation", ItemValueForm::Content},
        {&CCalendarEventRecord::ModDate, "OPFCalendarEventCopyModDate", ItemValueForm::LocalDate},
        {&CCalendarEventRecord::OriginalReminderTime, "OPFCalendarEventCopyOriginalReminderTime",
         ItemValueForm::DisplayDate},
        {&CCalendarEventRecord::ReminderDelta, "OPFCalendarEventCopyReminderDelta", ItemValueForm::Content},
        {&CCalendarEventRecord::ReminderTime, "OPFCalendarEventCopyReminderTime", ItemValueForm::DisplayDate},
        {&CCalendarEventRecord::StartTime, "OPFCalendarEventCopyStartTime", ItemValueForm::DisplayDate},
        {&CCalendarEventRecord::Summary, "OPFCalendarEventCopySummary", ItemValueForm::Content},
        {&CCalendarEventRecord::TimeZone, "OPFCalendarEventCopyTimeZone", ItemValueForm::Content},
        {&CCalendarEventRecord::UUID, "OPFCalendarEventCopyUUID", ItemValueForm::Content},
        {&CCalendarEventRecord::HasReminder, "OPFCalendarEventGetHasReminder", ItemValueForm::Content},
        {&CCalendarEventRecord::IsAllDayEvent, "OPFCalendarEventGetIsAllDayEvent", ItemValueForm::Content},
        {&CCalendarEventRecord::IsPrivate, "OPFCalendarEventGetIsPrivate", ItemValueForm::Content},
        {&CCalendarEventRecord::IsRecurring, "OPFCalendarEventIsRecurring", ItemValueForm::Content},
        {&CCalendarEventRecord::IsOwner, "OPFCalendarEventSetIsOwner", ItemValueForm::Content},
        {&CCalendarEventRecord::CategoryList, "OPFCalendarEventCopyCategoryList", ItemValueForm::Categories},
    }};
    return kFields;
}

QString CCalendarEventRecord::LocalStartText() const
{
    // The start time is kept as display text and is converted to local time on each call.
    return DisplayTextToLocalTime(StartTime);
}

QString CCalendarEventRecord::FormatEventItemList() const
{
    // Each AppendItemLine call returns the text with one more labelled line added, so the order of
    // the calls is the order of the lines.
    QString text;
    // Only the start and end times are converted, by OlmDateToFileTimeText; the other values go in
    // as stored.
    text = AppendItemLine(text, OlmDateToFileTimeText(StartTime), QStringLiteral("START TIME"));
    text = AppendItemLine(text, OlmDateToFileTimeText(EndTime), QStringLiteral("END TIME"));
    text = AppendItemLine(text, Location, QStringLiteral("Location"));
    text = AppendItemLine(text, CategoryList, QStringLiteral("Categories"));
    text = AppendItemLine(text, IsAllDayEvent, QStringLiteral("AllDayEvent"));
    text = AppendItemLine(text, TimeZone, QStringLiteral("Time Zone"));
    return AppendItemLine(text, AttendeeList, QStringLiteral("All Attendees"));
}
