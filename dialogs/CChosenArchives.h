#pragma once

#include <QString>
#include <QStringList>

// What the file-selection wizard hands the main frame: one archive to open now, or a list
// of archives to open later, each in a fresh work folder below the temporary folder.
struct CChosenArchives
{
    bool bMultiple = false;

    // One archive: its path, the work folder made for it and the scan mode (0 quick,
    // 1 advance, 2 raw); the log folder and companion file the user named, if any.
    QString strOlmPath;
    QString strWorkFolder;
    int nScanMode = 0;
    QString strLogPath;
    QString strStmPath;

    // Several archives: their paths in list order, and the temporary folder below which
    // each gets its work folder when it is opened.
    QStringList fileList;
    QString strTempFolder;
};
