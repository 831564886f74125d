#pragma once

#include <QList>
#include <QString>

// The archives chosen in the file selection. One archive is opened at once in its work folder;
// several become tree roots marked "TO PARSE", each opened when it is clicked, in a fresh work
// folder made below its work base.
struct CArchiveSelection
{
    struct PendingArchive
    {
        QString m_strArchivePath;
        QString m_strWorkBase;
    };

    bool m_bMultiple = false;

    // One archive (m_bMultiple false). The work folder exists already; the log and STM paths are
    // carried along for the callers that have them.
    QString m_strLogPath;
    QString m_strOlmPath;
    QString m_strStmPath;
    QString m_strWorkFolder;
    int m_nScanMode = 0; // 0: the records as found; 1 and 2: the own scan forced

    // Several archives (m_bMultiple true), in the order chosen.
    QList<PendingArchive> m_archives;
};
