/*
 * Lets the user pick one OLM file in the open-file dialog, then makes a backup work folder for it
 * under the temporary folder. Choose returns both paths, or nothing when the dialog is cancelled
 * or the folder cannot be made. The last-used paths are not used.
 */
#include "CFileArchiveChooser.h"

#include "CArchiveOperations.h"
#include "CMessageBox.h"
#include "CShell.h"
#include "TempFolder.h"

std::optional<CArchiveSelection> CFileArchiveChooser::Choose(QWidget* parent, const QString& /*lastArchivePath*/,
                                                             const QString& /*lastStmPath*/)
{
    const QString path = CShell::BrowseForOpenFile(parent, QStringLiteral("Select OLM File"),
                                                   QStringLiteral("OLM Files (*.olm)|*.olm|All Files (*.*)|*||"));
    if (path.isEmpty())
        return std::nullopt;
    const QString workFolder = CArchiveOperations::MakeBackupWorkFolder(GetTempFolderPath());
    // A failed folder shows an error before returning nothing, while a cancelled dialog returns
    // nothing silently.
    if (workFolder.isEmpty()) {
        CMessageBox::Show(parent, CArchiveOperations::kSomeError);
        return std::nullopt;
    }
    CArchiveSelection selection;
    selection.m_strOlmPath = path;
    selection.m_strWorkFolder = workFolder;
    return selection;
}
