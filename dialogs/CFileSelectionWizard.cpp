/*
 * Runs the recovery selection sheet modally, with the file page first and the information page
 * second, and turns their fields into a CChosenArchives once the sheet closes with Finish. The
 * pages are read after RunModal returns, while the sheet is still in scope. A multiple selection
 * copies only the file list and the work folder, the latter as the temporary folder. A single
 * selection copies the archive, work folder, scan mode, log and STM paths.
 */
#include "CFileSelectionWizard.h"

#include "CDlgFirstPageSelection.h"
#include "CMirelPropSheet.h"
#include "CMirelSelectEDBFileDlg.h"

std::optional<CChosenArchives> CFileSelectionWizard::Run(QWidget* parent, const QString& lastArchivePath,
                                                         const QString& lastStmPath)
{
    CMirelPropSheet sheet(QStringLiteral("Recovery selection Wizard"), parent, 0);
    auto* filePage = new CMirelSelectEDBFileDlg;
    auto* informationPage = new CDlgFirstPageSelection;
    sheet.AddPage(filePage);
    sheet.AddPage(informationPage);
    // The STM path is passed first and the archive path second, the reverse of Run's parameter
    // order.
    filePage->SetOpenArchivePaths(lastStmPath, lastArchivePath);
    // Any result other than kFinishId, such as a cancel, returns no archives.
    if (sheet.RunModal() != CMirelPropSheet::kFinishId)
        return std::nullopt;

    CChosenArchives chosen;
    chosen.bMultiple = filePage->m_bMultiple != 0;
    if (chosen.bMultiple) {
        chosen.fileList = filePage->m_fileList;
        chosen.strTempFolder = filePage->m_strWorkFolder;
        return chosen;
    }
    chosen.strOlmPath = filePage->m_strOlmPath;
    chosen.strWorkFolder = filePage->m_strWorkFolder;
    chosen.nScanMode = informationPage->m_nScanMode;
    chosen.strLogPath = filePage->m_strLogPath;
    chosen.strStmPath = filePage->m_strStmPath;
    return chosen;
}
