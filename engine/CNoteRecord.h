#pragma once

#include "CItemRecord.h"

#include <QString>

#include <array>

// A note of a notes file: 5 texts in the order of the file's elements, copied by value.
// Dates are display texts ("YYYY-MM-DD HH:MM:SS"), UTC unless marked local; a local one
// becomes a FILETIME through LocalDateToFileTimeText.
class CNoteRecord : public CItemRecord<CNoteRecord>
{
public:
    QString Title;
    QString ModDate; // local time
    QString NonHTMLText;
    QString Category; // no element fills it; stays empty
    QString HtmlText; // no element fills it; stays empty after a read

    // Every field in declaration order with the element that fills it.
    static const std::array<ItemField<CNoteRecord>, 5>& Fields();
};
