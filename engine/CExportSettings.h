#pragma once

#include "CFolderTreeTarget.h"

#include <QString>

// The choices of an export run, set by the run's owner (the save wizard, olm-bench) in one place
// before the run starts.
struct CExportSettings
{
    // Output format codes of m_nOutputFormat.
    static constexpr int kFormatText = 0;
    static constexpr int kFormatRtf = 1;
    static constexpr int kFormatMsg = 3;
    static constexpr int kFormatDoc = 4;
    static constexpr int kFormatHtml = 5;
    static constexpr int kFormatMhtml = 10;
    static constexpr int kFormatEml = 1024;
    static constexpr int kFormatPdf = 2001;
    // m_nSaveType of an IMAP upload run.
    static constexpr int kSaveTypeImap = 4;
    // m_nOutputTarget that appends every message to the MBOX file.
    static constexpr int kTargetMbox = 5;

    int m_nOutputFormat = kFormatEml;
    int m_nSaveType = 0;
    // Items go to the writer program instead of the message-file outputs.
    bool m_bPstSave = false;
    // With m_bPstSave every item goes into the PST the writer has open; without it, into the
    // mail store folder of the run.
    bool m_bSingleStore = false;
    int m_nOutputTarget = 0;
    // Numbered files go to m_strOutputFolder + m_strOutputSubfolder (each ending with "/"
    // where one is needed).
    QString m_strOutputFolder;
    QString m_strOutputSubfolder;
    // PST parts: split choice (0 none, 1 to 8: 1, 1.5, 2, 2.5, 3, 3.5, 4, 5 GiB), the folder of
    // the store items go into and its tree item, the prefix of the default PST name.
    int m_nPstSplit = 0;
    QString m_strPstFolderPath;
    TreeItem m_hPstFolderItem = 0;
    QString m_strPstNamePrefix;
    // The mailbox of an IMAP run, as the user sees its name.
    QString m_strImapMailbox;
    // Shown after "Saving Folder : " while the run goes on.
    QString m_strSaveFolderName;
    // Set when an earlier archive of the run broke the output (the disk is full): no item is
    // tried, each is counted as failed for this reason.
    QString m_strBrokenBefore;
};
