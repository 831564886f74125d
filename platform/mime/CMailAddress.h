#pragma once

#include <QString>

// One mailbox written the way item texts carry it: "Name<addr>", "Name <addr>", "\"Name\" <addr>"
// or a bare address. The name is never taken for the address.
class CMailAddress
{
public:
    static CMailAddress Parse(const QString& text);

    bool IsEmpty() const { return m_name.isEmpty() && m_address.isEmpty(); }

    // "\"Name\"<addr>"; a bare address stands as its own name; a name without an address is
    // the empty group "\"Name\":;".
    QString QuotedForm() const;

    QString m_name;
    QString m_address;
};
