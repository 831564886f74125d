#pragma once

#include <QString>

// How the item reader turns an element's value into a record field.
enum class ItemValueForm
{
    Content,        // the element's text, unchanged
    DisplayDate,    // OlmDateToDisplayText: still UTC
    LocalDate,      // a display date shifted to local time (DisplayTextToLocalTime)
    Address,        // the bare address of a member; the last member wins
    TypedAddresses, // the addresses of the members of one type, "; "-joined
    Attendees,      // the addresses of the members, ";"-joined
    Categories,     // the category names of the members, ","-joined
    NotInFile,      // no element of the file fills it
};

// One text field of an item record and the element that fills it.
template <typename Record>
struct ItemField
{
    QString Record::*field;
    const char* element;
    ItemValueForm form;
    int addressType = -1; // TypedAddresses: the member type that selects this field
};
