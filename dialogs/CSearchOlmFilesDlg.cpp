/*
 * Runs the OLM file search dialog: the user picks a folder, Search walks it and its subfolders for
 * "*.olm" files, and OK leaves the selected hit in m_strPath. The search runs inside FindFiles on
 * the calling thread. The finder calls OnFinderEvent for folders and hits, and the processEvents
 * there lets the busy bar's timer, repaints and a click on Stop get through meanwhile. The global
 * g_bFileSearchRunning marks a search in progress and turns the Search button's click into a stop
 * request.
 */
#include "CSearchOlmFilesDlg.h"

#include "CBrowseEdit.h"
#include "CBusyAnimation.h"
#include "CDialogUnits.h"
#include "CFileFindCriteria.h"
#include "CMessageBox.h"
#include "DialogControls.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimerEvent>
#include <QTreeWidget>

// This is a global, not a member, so one flag is shared by every instance of the dialog. It is set
// in OnSearchOrStop and cleared at the end of RunSearch.
bool g_bFileSearchRunning = false;

namespace {

const QColor kBackground(213, 228, 242);
// The busy bar advances by this much per timer tick, out of its 0 to 100 range.
constexpr int kBusyBarStep = 10;

const char* const kIdleText = "Click Browse button to select and list the path for .OLM file. After path selection, "
                              "click Search button to locate the .OLM file(s).";
const char* const kFoundText =
    "Please select the path for searching, using the Browse button and click the Search button";
const char* const kNothingFoundText = "No file found. Please select different location and click the Search button";

} // namespace

CSearchOlmFilesDlg::CSearchOlmFilesDlg(QWidget* parent) : QDialog(parent)
{
    BuildControls();
    Layout();
    // The dialog's own pointer rides along as the user value, which OnFinderEvent casts back to
    // reach the controls.
    m_finder.SetCallback(&CSearchOlmFilesDlg::OnFinderEvent, this);
    QFont bold = m_wndStatus->font();
    bold.setBold(true);
    m_wndStatus->setFont(bold);
    setWindowTitle(QStringLiteral("Search OLM File(s)"));
    m_wndStatus->setText(QString::fromLatin1(kIdleText));
}

void CSearchOlmFilesDlg::BuildControls()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    m_wndStatus = MakeDialogControl<QLabel>(this, "m_wndStatus", ControlIds::SearchFiles::kStatus);
    m_wndStatus->setWordWrap(true);
    m_wndStatus->setTextFormat(Qt::PlainText);
    m_wndStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_wndAnimation = MakeDialogControl<CBusyAnimation>(this, "m_wndAnimation", ControlIds::SearchFiles::kAnimation);
    m_edtFolder = MakeDialogControl<QLineEdit>(this, "m_edtFolder", ControlIds::SearchFiles::kFolder);
    m_btnBrowse = MakeDialogButton(this, "m_btnBrowse", ControlIds::SearchFiles::kBrowse, QStringLiteral("Browse"),
                                   ":/icons/wizard/browse.svg", "Select path for searching OLM file(s)");
    m_btnSearch = MakeDialogButton(this, "m_btnSearch", ControlIds::SearchFiles::kSearch, QStringLiteral("Search"),
                                   ":/icons/wizard/search.svg", "Start search");
    m_wndBusyBar = MakeDialogControl<QProgressBar>(this, "m_wndBusyBar", ControlIds::SearchFiles::kBusyBar);
    m_wndBusyBar->setTextVisible(false);
    m_lstFiles = MakeDialogControl<QTreeWidget>(this, "m_lstFiles", ControlIds::SearchFiles::kFiles);
    m_lstFiles->setHeaderLabels({QStringLiteral("File Name")});
    m_lstFiles->setColumnWidth(0, 400);
    m_lstFiles->setRootIsDecorated(false);
    m_lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_btnOK = MakeDialogButton(this, "m_btnOK", ControlIds::SearchFiles::kOk, QStringLiteral("&OK"));
    m_btnCancel = MakeDialogButton(this, "m_btnCancel", ControlIds::SearchFiles::kCancel, QStringLiteral("&Cancel"));
    m_wndBrowseEdit = MakeDialogControl<CBrowseEdit>(this, "m_wndBrowseEdit", ControlIds::SearchFiles::kBrowseEdit);
    // The browse edit is never shown; it only hosts the folder picker, whose result OnBrowse
    // copies into m_edtFolder.
    m_wndBrowseEdit->hide();
    m_wndAnimation->hide();
    m_wndBusyBar->hide();

    connect(m_btnSearch, &QPushButton::clicked, this, &CSearchOlmFilesDlg::OnSearchOrStop);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CSearchOlmFilesDlg::OnBrowse);
    connect(m_btnOK, &QPushButton::clicked, this, &CSearchOlmFilesDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSearchOlmFilesDlg::Layout()
{
    const CDialogUnits units(font());
    setFixedSize(units.X(426), units.Y(234));
    m_wndStatus->setGeometry(units.Rect(7, 9, 292, 26));
    m_wndAnimation->setGeometry(units.Rect(316, 9, 96, 29));
    m_edtFolder->setGeometry(units.Rect(8, 45, 186, 13));
    m_btnBrowse->setGeometry(units.Rect(200, 42, 53, 18));
    m_btnSearch->setGeometry(units.Rect(259, 42, 53, 18));
    m_wndBusyBar->setGeometry(units.Rect(7, 67, 412, 10));
    m_lstFiles->setGeometry(units.Rect(7, 84, 412, 120));
    m_btnOK->setGeometry(units.Rect(151, 210, 56, 16));
    m_btnCancel->setGeometry(units.Rect(220, 210, 56, 16));
}

void CSearchOlmFilesDlg::OnBrowse()
{
    // Clearing first means that a text still empty after BrowseForFolder leaves the folder field
    // untouched.
    m_wndBrowseEdit->clear();
    m_wndBrowseEdit->BrowseForFolder();
    if (!m_wndBrowseEdit->text().isEmpty())
        m_edtFolder->setText(m_wndBrowseEdit->text());
}

void CSearchOlmFilesDlg::OnSearchOrStop()
{
    // A click while a search runs arrives through processEvents in OnFinderEvent, still inside
    // FindFiles, and only asks the finder to stop. RunSearch restores the controls once FindFiles
    // returns.
    if (g_bFileSearchRunning) {
        m_finder.StopSearch();
        return;
    }
    m_strPath = m_edtFolder->text();
    if (m_strPath.isEmpty()) {
        CMessageBox::Show(this, QStringLiteral("Please select path using Browse button."));
        return;
    }
    if (!QFileInfo::exists(m_strPath)) {
        CMessageBox::Show(this, QStringLiteral("Please select valid path using Browse button."));
        return;
    }
    // The controls are locked and the list is cleared before the search starts, so the first hit
    // lands in an empty list.
    SetSearching(true);
    m_lstFiles->clear();
    g_bFileSearchRunning = true;
    RunSearch();
}

void CSearchOlmFilesDlg::SetSearching(bool searching)
{
    m_btnSearch->setText(searching ? QStringLiteral("Stop") : QStringLiteral("Search"));
    // Range and value are reset on each start, so the bar always sweeps up from 0.
    if (searching) {
        m_wndAnimation->Play();
        m_timer.start(kTimerPeriodMs, this);
        m_wndBusyBar->setRange(0, 100);
        m_wndBusyBar->setValue(0);
    } else {
        m_timer.stop();
        m_wndAnimation->Stop();
    }
    m_wndBusyBar->setVisible(searching);
    m_wndAnimation->setVisible(searching);
    // Folder, Browse, OK and Cancel are disabled while searching, and Search stays enabled because
    // it now reads Stop. With Escape and the close box also ignored, Stop is the only control that
    // acts mid-search.
    for (QWidget* control : std::initializer_list<QWidget*>{m_edtFolder, m_btnBrowse, m_btnOK, m_btnCancel})
        control->setEnabled(!searching);
}

void CSearchOlmFilesDlg::RunSearch()
{
    CFileFindCriteria criteria;
    // The criteria are reset before the three fields are set, so nothing else carries over into
    // this run.
    criteria.Reset();
    criteria.m_strBaseFolder = m_strPath;
    criteria.m_strFileMask = QStringLiteral("*.olm");
    criteria.m_bSubFolders = true;
    m_finder.RemoveAll();
    m_finder.FindFiles(criteria);

    SetSearching(false);
    // The status text depends only on whether the list holds any hit when FindFiles returns.
    m_wndStatus->setText(QString::fromLatin1(m_lstFiles->topLevelItemCount() > 0 ? kFoundText : kNothingFoundText));
    g_bFileSearchRunning = false;
}

void CSearchOlmFilesDlg::OnFinderEvent(CFileFinder* finder, FinderEvent event, void* userValue)
{
    // The callback is static, so the dialog is recovered from the user value given to SetCallback.
    auto* self = static_cast<CSearchOlmFilesDlg*>(userValue);
    if (event == FileAccepted) {
        // The newest hit is the last index, GetFileCount() - 1, and inserting it at row 0 lists
        // the latest find first: after hits a, b and c, the list reads c, b, a.
        CPathName hit = finder->GetFoundPath(finder->GetFileCount() - 1);
        self->m_lstFiles->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{hit.GetFullPath()}));
        self->m_wndStatus->setText(finder->GetSearchingFolder());
    } else if (event == FolderEntered) {
        self->m_wndStatus->setText(finder->GetSearchingFolder());
    }
    // This runs for every event, handled or not, so the window keeps repainting and taking clicks
    // even while folders without hits are walked.
    QCoreApplication::processEvents();
}

void CSearchOlmFilesDlg::OnOK()
{
    const auto selected = m_lstFiles->selectedItems();
    if (selected.isEmpty()) {
        CMessageBox::Show(this, QStringLiteral("Please select file from list."));
        return;
    }
    // m_strPath, which held the searched folder, now holds the selected file's full path when
    // accept closes the dialog.
    m_strPath = selected.constFirst()->text(0);
    accept();
}

void CSearchOlmFilesDlg::StepBusyBar()
{
    // The bar wraps instead of clamping. With step 10 the values run 0, 10, ..., 100; then 100 +
    // 10 = 110 exceeds the maximum of 100, so the next tick shows 0 again.
    const int next = m_wndBusyBar->value() + kBusyBarStep;
    m_wndBusyBar->setValue(next > m_wndBusyBar->maximum() ? m_wndBusyBar->minimum() : next);
}

void CSearchOlmFilesDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        StepBusyBar();
    // Every timer event, this one included, is also passed on to QDialog.
    QDialog::timerEvent(event);
}

void CSearchOlmFilesDlg::closeEvent(QCloseEvent* event)
{
    // The caption's close box does nothing; Cancel ends the dialog.
    event->ignore();
}

void CSearchOlmFilesDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Return, Enter and Escape are swallowed, so the keyboard can neither trigger a default button
    // nor reject the dialog; only the OK and Cancel buttons end it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
