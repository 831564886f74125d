#include "CSaveSummary.h"

#include "CExportCounts.h"

#include <algorithm>

const QString CSaveSummary::kCompleted = QStringLiteral("Saving completed.");
const QString CSaveSummary::kCompletedWithFailures =
    QStringLiteral("Saving completed, but some items could not be saved.");
const QString CSaveSummary::kStopped = QStringLiteral("Saving stopped. The items saved so far are kept.");
const QString CSaveSummary::kNotStarted = QStringLiteral("Saving could not be started.");

namespace {

// The summary keeps the first few reasons; the counts say how many items there were.
constexpr int kShownReasons = 5;

QString Title(const CExportCounts& counts, const QString& notStarted)
{
    // A run that never reached an item did not start; one that broke later stopped there.
    if (!notStarted.isEmpty() && counts.Done() == 0)
        return CSaveSummary::kNotStarted;
    const QString cause = !counts.m_strBroken.isEmpty() ? counts.m_strBroken : notStarted;
    if (!cause.isEmpty())
        return QStringLiteral("Saving stopped: ") + cause + QStringLiteral(". The items saved so far are kept.");
    if (counts.m_bStopped)
        return CSaveSummary::kStopped;
    return counts.m_nFailed > 0 ? CSaveSummary::kCompletedWithFailures : CSaveSummary::kCompleted;
}

void AddCount(QString& text, const char* label, qint64 count, bool always = false)
{
    if (count > 0 || always)
        text += QStringLiteral("\r\n") + QLatin1String(label) + QString::number(count);
}

} // namespace

CSaveSummary CSaveSummary::Of(const CExportCounts& counts, const QString& notStarted, std::optional<qint64> items)
{
    CSaveSummary summary;
    const QString title = Title(counts, notStarted);
    summary.m_strText = title;
    AddCount(summary.m_strText, "Items saved: ", counts.m_nSaved, true);
    AddCount(summary.m_strText, "Items saved with a warning: ", counts.m_nWarned);
    AddCount(summary.m_strText, "Items skipped by the filter: ", counts.m_nLeftOut);
    AddCount(summary.m_strText, "Empty items skipped: ", counts.m_nEmpty);
    AddCount(summary.m_strText, "Items failed: ", counts.m_nFailed);
    // A run that ended early says what it did not finish, the pages Stop caught on their way
    // among them (a run that could not start reached nothing, and one that completed finished
    // everything).
    if (title != kNotStarted && title != kCompleted && title != kCompletedWithFailures)
        AddCount(summary.m_strText, "Items not started: ",
                 items ? std::max<qint64>(*items - counts.Done(), counts.m_nInterrupted) : counts.m_nInterrupted);
    QStringList reasons = counts.m_failures;
    if (!notStarted.isEmpty() && !reasons.contains(notStarted))
        reasons.prepend(notStarted);
    for (qsizetype i = 0; i < reasons.size() && i < kShownReasons; ++i)
        summary.m_strText += QStringLiteral("\r\n  ") + reasons.at(i);
    const bool clean = counts.m_nFailed == 0 && counts.m_nWarned == 0 && !counts.m_bStopped &&
                       counts.m_strBroken.isEmpty() && notStarted.isEmpty();
    summary.m_icon = clean ? CMessageBox::Icon::Information : CMessageBox::Icon::Warning;
    return summary;
}
