// Shows the file-selection wizard ("wizard", optionally "multiple" with archives listed,
// "information") or the search window ("search FOLDER") for a look at them.
#include "CDlgFirstPageSelection.h"
#include "CHistoryCombo.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CMirelSelectEDBFileDlg.h"
#include "CProfile.h"
#include "CSearchOlmFilesDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

// Chooses a view from the first argument, "wizard" by default, and keeps a throwaway profile
// current for the whole run. "network" shows a single message box and exits with 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1, QStringLiteral("wizard"));
    QTemporaryDir dir;
    CProfile profile(dir.filePath(QStringLiteral("profile.ini")));
    CProfile::SetCurrent(&profile);

    if (what == QStringLiteral("network")) {
        CMessageBox::Show(nullptr, QStringLiteral("You are selecting the file from network. \r\nIt's advisable to copy "
                                                  "the file to local computer for better saving results "));
        return 0;
    }
    if (what == QStringLiteral("search")) {
        CSearchOlmFilesDlg dialog;
        // Given a folder argument, the dialog fills the folder field and clicks Search 500 ms
        // after exec has started.
        if (args.size() > 2) {
            dialog.m_edtFolder->setText(args.at(2));
            QTimer::singleShot(500, &dialog, [&dialog] { dialog.m_btnSearch->click(); });
        }
        return dialog.exec();
    }
    CMirelPropSheet sheet(QStringLiteral("Recovery selection Wizard"));
    auto* page = new CMirelSelectEDBFileDlg;
    sheet.AddPage(page);
    sheet.AddPage(new CDlgFirstPageSelection);
    // Runs 300 ms into RunModal, once the pages exist. "multiple" inserts each remaining argument
    // at row 0, so they end up in reverse order. "information" jumps to page 1, and any other view
    // puts the second argument into the path box.
    QTimer::singleShot(300, &sheet, [&] {
        if (what == QStringLiteral("multiple")) {
            page->m_btnMultiple->click();
            for (const QString& path : args.mid(2)) {
                page->m_lstFiles->insertRow(0);
                page->m_lstFiles->setItem(0, 0, new QTableWidgetItem(path));
            }
        } else if (what == QStringLiteral("information")) {
            sheet.SetActivePage(1);
        } else if (args.size() > 2) {
            page->m_cmbOlmPath->setEditText(args.at(2));
        }
    });
    // The result of RunModal becomes the process exit code.
    return sheet.RunModal();
}
