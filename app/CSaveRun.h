#pragma once

#include "CFolderTreeTarget.h"
#include "CSaveChoices.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CMainFrame;
class CMessageFilterSet;
class COlmEngine;
class QWidget;
struct CExportCounts;

// The Save command: the checked folders of the open archives, the save wizard, then one export
// run over every archive into the chosen output, with the "Processing..." window and a summary.
class CSaveRun
{
public:
    static const QString kSelectFolders;
    static const QString kNotStarted;

    explicit CSaveRun(CMainFrame& frame);

    void OnSave();
    // The run of the choices over the checked folders; false when it could not start.
    bool Run(const CSaveChoices& choices);

    // The checked folders of each open archive (its engine, then the folder keys).
    QList<std::pair<COlmEngine*, QList<TreeItem>>> CheckedFolders() const;
    static QString SummaryText(const CExportCounts& counts);
    // The export filter of the choices' sender, recipient, subject, type and date filters.
    static std::unique_ptr<CMessageFilterSet> FilterSetOf(const CSaveChoices& choices);
    // Whether the folder of that path text passes the folder name filter.
    static bool FolderPasses(const CSaveChoices& choices, const QString& folderPath);

    // Runs the save wizard; tests answer it here.
    std::function<std::optional<CSaveChoices>(QWidget* parent)> m_wizard;
    // The writer program of a writer run (empty: the installed one); a test double in tests.
    QString m_strWriterProgram;
    // The folder of the PDF chain's helper programs (empty: the installed ones).
    QString m_strPdfProgramFolder;
    // The summary of the last run.
    QString m_strLastSummary;

private:
    void OpenCheckedPendingRoots();

    CMainFrame& m_frame;
};
