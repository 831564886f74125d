#pragma once

#include "CItemRecord.h"

#include <QString>

#include <array>

// An appointment of a calendar file: 20 texts in the order of the file's elements, copied by value.
// Dates are display texts ("YYYY-MM-DD HH:MM:SS"), UTC unless marked local; a local one
// becomes a FILETIME through LocalDateToFileTimeText.
class CCalendarEventRecord : public CItemRecord<CCalendarEventRecord>
{
public:
    QString AttendeeList;
    QString Description;
    QString DescriptionPlain;
    QString EndTime; // UTC
    QString FreeBusyStatus;
    QString Location;
    QString ModDate;              // local time (the only event date shifted at read time)
    QString OriginalReminderTime; // UTC
    QString ReminderDelta;
    QString ReminderTime; // UTC
    QString StartTime;    // UTC; the preview shifts it by TimeZone
    QString Summary;
    QString TimeZone;
    QString UUID;
    QString HasReminder;
    QString IsAllDayEvent;
    QString IsPrivate;
    QString IsRecurring;
    QString IsOwner;
    QString CategoryList;

    // The property text: times as FILETIME numbers, place, categories and attendees.
    QString FormatEventItemList() const;
    // When the event takes place, in local time as a display text: the date the event's row
    // shows, and so the first key by which a row names its event.
    QString LocalStartText() const;

    // Every field in declaration order with the element that fills it.
    static const std::array<ItemField<CCalendarEventRecord>, 20>& Fields();
};
