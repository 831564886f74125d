#pragma once

#include <QStringList>

// What an export run did, for the summary its owner shows. Every item the run reaches is counted
// once: saved, left out by the filter, empty or failed.
struct CExportCounts
{
    // At most this many failure reasons are kept; the count goes on.
    static constexpr int kMaxReasons = 20;

    int m_nSaved = 0;
    int m_nWarned = 0;  // of the saved items, those saved with a warning (kept as far as they could be read)
    int m_nLeftOut = 0; // refused by the export filter
    int m_nEmpty = 0;   // mail without sender, subject and date, which the listing skips
    int m_nFailed = 0;
    // Caught on their way by the user's Stop (PDF pages that were printing): neither saved nor
    // failed, nor done: the summary counts them as not started.
    int m_nInterrupted = 0;
    QStringList m_failures;  // the first reasons, "what: why"
    bool m_bStopped = false; // the user ended the run before its last item
    // Why the output broke (the disk is full, the writer program ended): the items after it were
    // not tried and are counted as failed. Empty while the output works.
    QString m_strBroken;
    // Why the run did not start (its output cannot be opened or made): no item was tried, and the
    // counts are not the run's.
    QString m_strNotStarted;

    void AddFailure(const QString& reason)
    {
        ++m_nFailed;
        AddReason(reason);
    }
    void AddReason(const QString& reason)
    {
        if (m_failures.size() < kMaxReasons)
            m_failures << reason;
    }
    // A saved item that lost something on the way, such as an attachment whose data is damaged
    // in the archive.
    void AddWarning(const QString& reason)
    {
        ++m_nWarned;
        AddReason(reason);
    }
    // The items finished so far: a PDF page on its way or caught by Stop is not.
    int Done() const { return m_nSaved + m_nLeftOut + m_nEmpty + m_nFailed; }
    // Adds the counts of another run.
    void Add(const CExportCounts& other)
    {
        m_nSaved += other.m_nSaved;
        m_nWarned += other.m_nWarned;
        m_nLeftOut += other.m_nLeftOut;
        m_nEmpty += other.m_nEmpty;
        m_nFailed += other.m_nFailed;
        m_nInterrupted += other.m_nInterrupted;
        for (const QString& reason : other.m_failures)
            AddReason(reason);
        m_bStopped = m_bStopped || other.m_bStopped;
        if (m_strBroken.isEmpty())
            m_strBroken = other.m_strBroken;
    }
};
