#pragma once

class CArchiveOperations;

// Marks the frame busy while a long operation runs. Scopes nest (the message pump runs other
// handlers inside an operation); only the outermost one clears the busy flag at its end and
// then runs a close that was confirmed meanwhile.
class CBusyScope
{
public:
    explicit CBusyScope(CArchiveOperations& owner);
    ~CBusyScope();

    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CArchiveOperations& m_owner;
};
