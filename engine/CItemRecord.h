#pragma once

#include "ItemField.h"

#include <algorithm>

// The operations every item record shares, going over its fields in declaration order.
// Record lists its fields with a static Fields().
template <typename Record>
class CItemRecord
{
public:
    // Every field empty.
    void Clear()
    {
        for (const ItemField<Record>& entry : Record::Fields()) {
            (Self().*entry.field).clear();
        }
    }

    // True when every field is empty; a field holding one blank is not empty.
    bool IsEmpty() const
    {
        const auto& fields = Record::Fields();
        return std::all_of(fields.begin(), fields.end(), [this](const ItemField<Record>& entry) {
            return (static_cast<const Record&>(*this).*entry.field).isEmpty();
        });
    }

    // Empties every field, then copies every field of the other record.
    void Assign(const Record& other)
    {
        Clear();
        Self() = other;
    }

private:
    Record& Self() { return static_cast<Record&>(*this); }
};
