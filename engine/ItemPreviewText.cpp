/*
 * Builds the labelled details texts for calendar events and tasks with AppendLabelLine, so an
 * empty value drops its line. Event times are parsed as UTC, shifted by the offset that
 * ZoneOffsetMinutes reads from the event's zone text, and then reformatted. Task dates are passed
 * through as stored.
 */
#include "ItemPreviewText.h"

#include "CCalendarEventRecord.h"
#include "CTaskRecord.h"
#include "ItemPropertyText.h"
#include "NumericText.h"
#include "OlmDateText.h"

namespace {

// The signed offset, in minutes, that a zone text names; 0 when it names none.
int ZoneOffsetMinutes(const QString& zone)
{
    if (zone.isEmpty())
        return 0;
    // A text without a "C" reads its sign at position 0.
    const qsizetype c = zone.indexOf(QLatin1Char('C'));
    const qsizetype sign = c + 1;
    // For "(UTC-05:00) Eastern Time", the "C" is at 3 and the sign at 4 is "-". The hours at 5 are
    // "05" and the minutes at 8 are "00", which gives -300.
    const qint64 hours = DecimalTextToInt64(zone.mid(sign + 1, 2));
    const qint64 minutes = DecimalTextToInt64(zone.mid(sign + 4, 2));
    // Any character other than "-" at the sign position, or a sign position past the end, counts
    // as positive.
    const bool negative = sign < zone.size() && zone[sign] == QLatin1Char('-');
    return int((negative ? -1 : 1) * (hours * 60 + minutes));
}

} // namespace

QString FormatCalendarText(const CCalendarEventRecord& event)
{
    QString text;
    text = AppendLabelLine(text, FormatZonedTime(event, event.StartTime), QStringLiteral("START TIME"));
    text = AppendLabelLine(text, FormatZonedTime(event, event.EndTime), QStringLiteral("END TIME"));
    text = AppendLabelLine(text, event.Location, QStringLiteral("LOCATION"));
    text = AppendLabelLine(text, event.TimeZone, QStringLiteral("TIME ZONE"));
    text = AppendLabelLine(text, event.AttendeeList, QStringLiteral("ALL ATTENDIES"));
    text = AppendLabelLine(text, FormatZonedTime(event, event.OriginalReminderTime),
                           QStringLiteral("ORIGINAL REMINDER TIME"));
    // These three flag lines always appear because GetYesNoText never returns an empty text.
    text = AppendLabelLine(text, GetYesNoText(event.IsAllDayEvent), QStringLiteral("ALL DAY EVENT"));
    text = AppendLabelLine(text, GetYesNoText(event.IsPrivate), QStringLiteral("PRIVATE EVENT"));
    return AppendLabelLine(text, GetYesNoText(event.IsRecurring), QStringLiteral("RECURRING EVENT"));
}

QString FormatTaskText(const CTaskRecord& task)
{
    QString text;
    text = AppendLabelLine(text, task.StartDateTime, QStringLiteral("START DATE"));
    text = AppendLabelLine(text, task.DueDateTime, QStringLiteral("DUE DATE"));
    return AppendLabelLine(text, task.ReminderTime, QStringLiteral("REMINDER TIME"));
}

QString FormatZonedTime(const CCalendarEventRecord& event, const QString& time)
{
    if (time.isEmpty())
        return {};
    // A value that does not parse as a time is shown as it stands rather than dropped.
    const QDateTime utc = ParseDateText(time, Qt::UTC);
    if (!utc.isValid())
        return time;
    // Shifting the QDateTime carries the change across midnight: 02:00 UTC with an offset of -300
    // minutes shows as 21:00 on the previous day.
    return FormatDisplayText(utc.addSecs(qint64(ZoneOffsetMinutes(event.TimeZone)) * 60));
}

QString GetYesNoText(const QString& value)
{
    return NumericTextEquals(value, 0) ? QStringLiteral("No") : QStringLiteral("Yes");
}
