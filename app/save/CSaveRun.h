#pragma once

#include "CExportCounts.h"
#include "CFolderTreeTarget.h"
#include "CSaveChoices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CImapClient;
class CMailStore;
class CMainFrame;
class CMessageFilterSet;
class COlmEngine;
class QWidget;
struct CExportSetup;
struct SaveTypeOutput;

// The Save command: the checked folders of the open archives, the save wizard, then one export
// run over every archive into the chosen output, with the "Processing..." window and a summary.
class CSaveRun
{
public:
    static const QString kSelectFolders;
    // The "Processing..." window's status while the IMAP server is reached.
    static const QString kConnecting;
    // The "Processing..." window's line while the items of the run are counted.
    static const QString kCountingItems;

    explicit CSaveRun(CMainFrame& frame);

    void OnSave();
    // The run of the choices over the checked folders; false when it could not start.
    bool Run(const CSaveChoices& choices);

    // The checked folders of each open archive (its engine, then the folder keys).
    QList<std::pair<COlmEngine*, QList<TreeItem>>> CheckedFolders() const;
    // The export filter of the choices' sender, recipient, subject, type and date filters.
    static std::unique_ptr<CMessageFilterSet> FilterSetOf(const CSaveChoices& choices);
    // Whether the folder of that path text passes the folder name filter.
    static bool FolderPasses(const CSaveChoices& choices, const QString& folderPath);
    // The name each archive's output goes under (its file name without the extension, safe as a
    // folder name), unique in the run: archives of the same name are numbered " (2)", " (3)".
    static QStringList OutputNamesOf(const QStringList& archivePaths);

    // Runs the save wizard; tests answer it here.
    std::function<std::optional<CSaveChoices>(QWidget* parent)> m_wizard;
    // The writer program of a writer run (empty: the installed one); a test double in tests.
    QString m_strWriterProgram;
    // The folder of the PDF chain's helper programs (empty: the installed ones).
    QString m_strPdfProgramFolder;
    // The summary of the last run.
    QString m_strLastSummary;

    // Shows the items done of the running save in the "Processing..." window, as the run does a
    // few times a second.
    void ShowProgress();

private:
    using Runs = QList<std::pair<COlmEngine*, QList<TreeItem>>>;

    void OpenCheckedPendingRoots();
    bool ConnectImap(const CSaveChoices& choices, CImapClient& imap);
    // Points the setup at the archive's output (made where it is missing); the reason when it
    // cannot be made.
    static QString PrepareArchiveOutput(const SaveTypeOutput& output, CExportSetup& setup, const QString& destination,
                                        const QString& name, bool several, CMailStore& store);
    // The items of the whole run, counted before its first item; empty when Stop ended the count.
    static std::optional<qint64> ItemsOf(const Runs& runs);

    CMainFrame& m_frame;
    // The progress of the running save: the counts of the archives done, the archive running
    // and the items of the whole run.
    CExportCounts m_done;
    const COlmEngine* m_pRunning = nullptr;
    std::optional<qint64> m_nItems;
};
