#pragma once

#include "CItemRecord.h"

#include <QString>

#include <array>

// A task of a tasks file: 8 texts in the order of the file's elements, copied by value.
// Dates are display texts ("YYYY-MM-DD HH:MM:SS"), UTC unless marked local; a local one
// becomes a FILETIME through LocalDateToFileTimeText.
class CTaskRecord : public CItemRecord<CTaskRecord>
{
public:
    QString DueDateTime; // local time
    QString ModDate;     // local time
    QString Name;
    QString Note;
    QString NotePlain;
    QString ReminderTime;  // local time
    QString StartDateTime; // local time
    QString Priority;

    // The property text: the start and due dates as FILETIME numbers.
    QString FormatTaskItemList() const;

    // Every field in declaration order with the element that fills it.
    static const std::array<ItemField<CTaskRecord>, 8>& Fields();
};
