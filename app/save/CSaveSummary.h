#pragma once

#include "CMessageBox.h"

#include <QString>
#include <QStringList>

struct CExportCounts;

// The message that ends a save run: a title that says how the run ended (completed, completed
// with failures, stopped by the user, stopped because the output broke, or not started), the
// counts of saved, skipped and failed items, and the first reasons.
struct CSaveSummary
{
    static const QString kCompleted;
    static const QString kCompletedWithFailures;
    static const QString kStopped;
    static const QString kNotStarted;

    // notStarted: why an archive's run could not start (the run ended there).
    static CSaveSummary Of(const CExportCounts& counts, const QString& notStarted);

    QString m_strText;
    CMessageBox::Icon m_icon = CMessageBox::Icon::Information;
};
