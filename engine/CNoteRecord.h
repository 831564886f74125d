#pragma once

#include "ItemField.h"

#include <QString>

#include <array>

// A note of a notes file: 5 texts in the order of the file's elements, copied by value.
// Dates are display texts ("YYYY-MM-DD HH:MM:SS"), UTC unless marked local; a local one
// becomes a FILETIME through LocalDateToFileTimeText.
class CNoteRecord
{
public:
    QString Title;
    QString ModDate; // local time
    QString NonHTMLText;
    QString Category; // no element fills it; stays empty
    QString HtmlText; // no element fills it; stays empty after a read

    // Every field empty.
    void Clear();
    // True when every field is empty; a field holding one blank is not empty.
    bool IsEmpty() const;
    // Empties every field, then copies every field of the other record.
    void Assign(const CNoteRecord& other);

    // Every field in declaration order with the element that fills it.
    static const std::array<ItemField<CNoteRecord>, 5>& Fields();
};
