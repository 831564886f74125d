#pragma once

#include <QString>

// What opening or scanning an archive gave, for the window that shows it.
struct CArchiveOpenResult
{
    enum class Status
    {
        Opened,       // the file is open; or the scan reached its end and filed OLM entries
        Stopped,      // the stop source ended the scan; what it found so far is kept
        CannotOpen,   // the file is missing, unreadable or open elsewhere
        NoOlmEntries, // the scan reached its end without an entry of an OLM archive
    };

    Status m_status = Status::Opened;
    // A scan that reached its end found damage: the entries it could recover are filed,
    // m_nRecovered of them whole.
    bool m_bDamaged = false;
    qint64 m_nRecovered = 0;
    // Why the file cannot be opened, in the system's words.
    QString m_strReason;

    // The step did its whole work: the file is open, or the scan reached its last entry (even
    // when it found no entry of an OLM archive).
    explicit operator bool() const { return m_status == Status::Opened || m_status == Status::NoOlmEntries; }
};
