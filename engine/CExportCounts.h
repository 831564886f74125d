#pragma once

#include <QStringList>

// What an export run did, for the summary its owner shows.
struct CExportCounts
{
    // At most this many failure reasons are kept; the count goes on.
    static constexpr int kMaxReasons = 20;

    int m_nSaved = 0;
    int m_nLeftOut = 0; // refused by the export filter
    int m_nEmpty = 0;   // mail without sender, subject and date, which the listing skips
    int m_nFailed = 0;
    QStringList m_failures; // the first reasons, "what: why"
    // Saved items that lost something on the way: an attachment whose data is damaged in the
    // archive (kept as far as it could be read) or that could not be attached at all.
    int m_nWarnings = 0;
    QStringList m_warnings;  // the first reasons, "what: why"
    bool m_bStopped = false; // the run was ended before its last item

    void AddFailure(const QString& reason)
    {
        ++m_nFailed;
        if (m_failures.size() < kMaxReasons)
            m_failures << reason;
    }
    void AddWarning(const QString& reason)
    {
        ++m_nWarnings;
        if (m_warnings.size() < kMaxReasons)
            m_warnings << reason;
    }
};
