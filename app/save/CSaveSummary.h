#pragma once

#include "CMessageBox.h"

#include <QString>
#include <QStringList>

#include <optional>

struct CExportCounts;

// The message that ends a save run: a title that says how the run ended (completed, completed
// with failures, stopped by the user, stopped because the output broke, or not started), the
// counts of saved, skipped, failed and not started items, and the first reasons.
struct CSaveSummary
{
    static const QString kCompleted;
    static const QString kCompletedWithFailures;
    static const QString kStopped;
    static const QString kNotStarted;

    // notStarted: why an archive's run could not start (the run ended there). items: how many
    // items the run was to save, when it was counted; those the run ended before (and those Stop
    // caught on their way) are the items not started.
    static CSaveSummary Of(const CExportCounts& counts, const QString& notStarted,
                           std::optional<qint64> items = std::nullopt);

    QString m_strText;
    CMessageBox::Icon m_icon = CMessageBox::Icon::Information;
};
