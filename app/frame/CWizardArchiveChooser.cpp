/*
 * Turns the file-selection wizard's answer into the archive selection that the frame's chooser
 * returns. Choose runs the wizard and converts its result, and a wizard closed without an answer
 * yields no selection.
 */
#include "CWizardArchiveChooser.h"

#include "CFileSelectionWizard.h"

std::optional<CArchiveSelection> CWizardArchiveChooser::Choose(QWidget* parent, const QString& lastArchivePath,
                                                               const QString& lastStmPath)
{
    const std::optional<CChosenArchives> chosen = CFileSelectionWizard::Run(parent, lastArchivePath, lastStmPath);
    if (!chosen)
        return std::nullopt;
    return ToSelection(*chosen);
}

CArchiveSelection CWizardArchiveChooser::ToSelection(const CChosenArchives& chosen)
{
    CArchiveSelection selection;
    selection.m_bMultiple = chosen.bMultiple;
    // Several archives carry only their paths, each paired with the wizard's temporary folder; the
    // single-archive fields keep their defaults.
    if (chosen.bMultiple) {
        for (const QString& path : chosen.fileList)
            selection.m_archives.append({path, chosen.strTempFolder});
        return selection;
    }
    selection.m_strLogPath = chosen.strLogPath;
    selection.m_strOlmPath = chosen.strOlmPath;
    selection.m_strStmPath = chosen.strStmPath;
    selection.m_strWorkFolder = chosen.strWorkFolder;
    selection.m_nScanMode = chosen.nScanMode;
    return selection;
}
