#pragma once

#include <QString>

class CCalendarEventRecord;
class CTaskRecord;

// The details texts that the preview shows beside the body of a calendar event or a task:
// labelled lines ("START TIME : 2011-07-08 09:00:00" CR LF), one per non-empty value.

// Start and end, place, zone, attendees, the original reminder, and the all-day, private and
// recurring flags (always present). Times are shown in the event's own zone.
QString FormatCalendarText(const CCalendarEventRecord& event);

// Start, due and reminder dates as the task stores them.
QString FormatTaskText(const CTaskRecord& task);

// A UTC display time of the event shifted by the offset its zone text names ("(UTC-05:00)
// Eastern Time": the sign after the first capital "C", then hours and minutes), the date moving
// with the time. Empty for an empty time; a text that is no time stays as it is.
QString FormatZonedTime(const CCalendarEventRecord& event, const QString& time);

// "No" for a flag whose value is 0 ("0E0" in item files), else "Yes" (an empty one too).
QString GetYesNoText(const QString& value);
