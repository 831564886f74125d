/*
 * Wizard page where the user picks the corrupted archive, either one file in a history combo or
 * several files in a table, together with log, STM and temporary paths held by hidden controls.
 * The constructor creates and positions the controls; OnInitDialog, run by the sheet before the
 * page is first shown, loads the histories and starts in single mode. On Next, the control texts
 * are copied into the m_str fields and checked in a fixed order, and the first failing check shows
 * its message and keeps the page. A single file then also gets a work folder made and every
 * history saved. Browse and Search fill the archive path and guess the log folder and the STM file
 * beside it.
 */
#include "CMirelSelectEDBFileDlg.h"

#include "BackupWorkFolder.h"
#include "CBrowseEdit.h"
#include "CDialogUnits.h"
#include "CHistoryCombo.h"
#include "CLinkButton.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CMountTable.h"
#include "CProcessTempFolder.h"
#include "CResourceIcons.h"
#include "CSearchOlmFilesDlg.h"
#include "CShell.h"
#include "CSysIconList.h"
#include "CWin32Handle.h"
#include "CWindowMessageEvent.h"
#include "DialogControls.h"
#include "TempFolder.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

// Messages below warning level are off unless logging rules enable this category, so the refusal
// lines from Fail stay silent by default.
Q_LOGGING_CATEGORY(lcFileSelection, "olm.dialogs.fileselection", QtWarningMsg)

// Linux file choosers tell case apart, so both spellings of the extension are offered.
const QString CMirelSelectEDBFileDlg::kBrowseFilter = QStringLiteral("OLM File(*.OLM)|*.olm;*.OLM||");

namespace {

const char* const kAddFilesFilter = "OLM File(*.OLM)|*.olm;*.OLM||";
const char* const kBrowseEditFilter = "OLM File (*.OLM)|*.olm;*.OLM||";

// Shown at most once per list rebuild, when any listed file lies on a network mount.
const char* const kNetworkWarning = "You are selecting the file from network. \r\nIt's advisable to copy the file to "
                                    "local computer for better saving results ";
const char* const kInUse = "Unable to open file , Please be sure that its not shared";
const char* const kBadTempFolder = "Please provide a valid path for temporary folder...";
const char* const kBadTempPath = "Please provide a valid Temp path...";

// Topic id that this page's own help link sends to the main window.
constexpr int kHelpTopic = 1201;

// An empty path counts as missing, so QFileInfo is never asked about "".
bool Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Doubled separators become one; a leading "//" stays, as it names a network share.
QString CollapseDoubledSlashes(const QString& path)
{
    // Example: "//srv//share/a.olm" collapses to "/srv/share/a.olm" and gets its leading slash
    // back as "//srv/share/a.olm". The loop is needed because "a///b" becomes "a//b" after one
    // replace pass and "a/b" after the next.
    const bool network = path.startsWith(QStringLiteral("//"));
    QString collapsed = path;
    while (collapsed.contains(QStringLiteral("//")))
        collapsed.replace(QStringLiteral("//"), QStringLiteral("/"));
    return network ? QLatin1Char('/') + collapsed : collapsed;
}

} // namespace

// Only creation and placement happen here; texts, histories and the starting mode come in
// OnInitDialog, when the sheet first shows the page.
CMirelSelectEDBFileDlg::CMirelSelectEDBFileDlg(QWidget* parent) : CMirelPropPage(parent)
{
    BuildControls();
    Layout();
}

void CMirelSelectEDBFileDlg::BuildControls()
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_wndHeader = MakeDialogControl<QLabel>(this, "m_wndHeader", ControlIds::SelectFile::kHeader);
    m_btnSingle = MakeDialogControl<QRadioButton>(this, "m_btnSingle", ControlIds::SelectFile::kSingle);
    m_cmbOlmPath = MakeDialogControl<CHistoryCombo>(this, "m_cmbOlmPath", ControlIds::SelectFile::kOlmPath, false);
    m_btnBrowse = MakeDialogButton(this, "m_btnBrowse", ControlIds::SelectFile::kBrowse, QStringLiteral("Browse"),
                                   ":/icons/wizard/browse.svg", "Select OLM file to repair");
    m_btnSearch = MakeDialogButton(this, "m_btnSearch", ControlIds::SelectFile::kSearch, QStringLiteral("Search"),
                                   ":/icons/wizard/search.svg", "Find OLM file(s) in Drive");
    m_btnMultiple = MakeDialogControl<QRadioButton>(this, "m_btnMultiple", ControlIds::SelectFile::kMultiple);
    m_lstFiles = MakeDialogControl<QTableWidget>(this, "m_lstFiles", ControlIds::SelectFile::kFiles, 0, 2);
    m_btnAddFiles = MakeDialogButton(this, "m_btnAddFiles", ControlIds::SelectFile::kAddFiles, {},
                                     ":/icons/wizard/add.svg", "Add OLM file(s)");
    m_btnRemoveFiles = MakeDialogButton(this, "m_btnRemoveFiles", ControlIds::SelectFile::kRemoveFiles, {},
                                        ":/icons/wizard/remove.svg", "Remove OLM file(s)");
    m_cmbLogPath = MakeDialogControl<CHistoryCombo>(this, "m_cmbLogPath", ControlIds::SelectFile::kLogPath, false);
    m_cmbStmPath = MakeDialogControl<CHistoryCombo>(this, "m_cmbStmPath", ControlIds::SelectFile::kStmPath, false);
    m_cmbTempPath = MakeDialogControl<CHistoryCombo>(this, "m_cmbTempPath", ControlIds::SelectFile::kTempPath, false);
    m_wndBrowseEdit = MakeDialogControl<CBrowseEdit>(this, "m_wndBrowseEdit", ControlIds::SelectFile::kBrowseEdit);
    m_btnBrowseLog = MakeDialogButton(this, "m_btnBrowseLog", ControlIds::SelectFile::kBrowseLog, {},
                                      ":/icons/wizard/browse.svg", nullptr);
    m_btnBrowseStm = MakeDialogButton(this, "m_btnBrowseStm", ControlIds::SelectFile::kBrowseStm, {},
                                      ":/icons/wizard/browse.svg", nullptr);
    m_btnBrowseTemp = MakeDialogButton(this, "m_btnBrowseTemp", ControlIds::SelectFile::kBrowseTemp, {},
                                       ":/icons/wizard/browse.svg", "Select destination folder to save temp file");
    m_wndHelpLink = MakeDialogControl<CLinkButton>(this, "m_wndHelpLink", ControlIds::SelectFile::kHelpLink,
                                                   QStringLiteral("To know more about this step, please click here."));
    m_btnOK = MakeDialogButton(this, "m_btnOK", ControlIds::SelectFile::kOk, QStringLiteral("&OK"), nullptr, nullptr);
    m_btnCancel = MakeDialogButton(this, "m_btnCancel", ControlIds::SelectFile::kCancel, QStringLiteral("&Cancel"),
                                   nullptr, nullptr);
    m_btnSnapshot = MakeDialogControl<QRadioButton>(this, "m_btnSnapshot", ControlIds::SelectFile::kSnapshot);
    m_chk1052 = MakeDialogControl<QCheckBox>(this, "m_chk1052", ControlIds::SelectFile::kCheck1052);
    m_chk1084 = MakeDialogControl<QCheckBox>(this, "m_chk1084", ControlIds::SelectFile::kCheck1084);
    m_lblSource = MakeDialogControl<QLabel>(this, "m_lblSource", ControlIds::SelectFile::kSource);
    m_lblBrowseHint = MakeDialogControl<QLabel>(this, "m_lblBrowseHint", ControlIds::SelectFile::kBrowseHint);
    m_lblTempHint = MakeDialogControl<QLabel>(this, "m_lblTempHint", ControlIds::SelectFile::kTempHint);

    // These controls still exist while hidden, and their texts take part in the checks. The temp
    // combo, for one, receives the default folder in OnInitDialog, and CopyFieldsFromControls
    // reads it.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_cmbLogPath, m_cmbStmPath, m_cmbTempPath, m_wndBrowseEdit, m_btnBrowseLog, m_btnBrowseStm,
             m_btnBrowseTemp, m_wndHelpLink, m_btnOK, m_btnCancel, m_btnSnapshot, m_chk1052, m_chk1084, m_lblSource,
             m_lblBrowseHint, m_lblTempHint})
        hidden->hide();

    connect(m_btnSingle, &QRadioButton::clicked, this, &CMirelSelectEDBFileDlg::OnSingleMode);
    connect(m_btnMultiple, &QRadioButton::clicked, this, &CMirelSelectEDBFileDlg::OnMultipleMode);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CMirelSelectEDBFileDlg::OnBrowse);
    connect(m_btnSearch, &QPushButton::clicked, this, &CMirelSelectEDBFileDlg::OnSearch);
    connect(m_btnAddFiles, &QPushButton::clicked, this, &CMirelSelectEDBFileDlg::OnAddFiles);
    connect(m_btnRemoveFiles, &QPushButton::clicked, this, &CMirelSelectEDBFileDlg::OnRemoveFiles);
    connect(m_btnBrowseLog, &QPushButton::clicked, this, [this] { BrowseFolderInto(m_cmbLogPath); });
    connect(m_btnBrowseTemp, &QPushButton::clicked, this, [this] { BrowseFolderInto(m_cmbTempPath); });
    // The help goes to the program's main window, or to this page's own window when there is no
    // main window.
    connect(m_wndHelpLink, &QPushButton::clicked, this,
            [this] { SendWindowMessage(CMirelPropSheet::MainWindow(window()), WM_SHOW_HELP_TOPIC, kHelpTopic, 0); });
    connect(m_btnOK, &QPushButton::clicked, this, &CMirelSelectEDBFileDlg::OnOK);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] {
        if (CMirelPropSheet* sheet = Sheet())
            sheet->reject();
    });
    connect(m_btnSnapshot, &QRadioButton::clicked, this, &CMirelSelectEDBFileDlg::OnLoadSnapshotOnly);
}

void CMirelSelectEDBFileDlg::Layout()
{
    // Geometry is given in dialog units scaled from the page font, so the layout grows with the
    // font.
    const CDialogUnits units(font());
    setFixedSize(units.X(453), units.Y(208));
    const int comboHeight = m_cmbOlmPath->sizeHint().height();
    m_wndHeader->setGeometry(units.Rect(0, 0, 453, 42));
    m_btnSingle->setGeometry(units.Rect(0, 54, 106, 10));
    // The combo keeps its natural height and is centred on the 17-unit band that starts at 53, one
    // unit higher, so it lines up with the Browse and Search buttons beside it.
    m_cmbOlmPath->setGeometry(units.X(109), units.Y(53) + units.Y(17) / 2 - comboHeight / 2 - units.Y(1), units.X(187),
                              comboHeight);
    m_btnBrowse->setGeometry(units.Rect(303, 51, 51, 17));
    m_btnSearch->setGeometry(units.Rect(359, 51, 51, 17));
    m_btnMultiple->setGeometry(units.Rect(0, 70, 205, 10));
    m_lstFiles->setGeometry(units.Rect(109, 87, 276, 108));
    m_btnAddFiles->setGeometry(units.Rect(392, 86, 18, 14));
    m_btnRemoveFiles->setGeometry(units.Rect(392, 104, 18, 14));
}

void CMirelSelectEDBFileDlg::SetOpenArchivePaths(const QString& stmPath, const QString& olmPath)
{
    // Both paths are stored in upper case so that IsFileInUse can compare them without regard to
    // case.
    m_strOpenStmPath = stmPath.toUpper();
    m_strOpenOlmPath = olmPath.toUpper();
}

void CMirelSelectEDBFileDlg::OnInitDialog()
{
    m_lstFiles->setIconSize(QSize(16, 16));
    m_lstFiles->setShowGrid(true);
    m_lstFiles->setHorizontalHeaderLabels({QStringLiteral("File Name"), QString()});
    m_lstFiles->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The first column is 1000 pixels wide so long paths are not cut off. The hidden second column
    // keeps a second text for each row, which OnAddFiles carries over when the list is rebuilt.
    m_lstFiles->setColumnWidth(0, 1000);
    m_lstFiles->setColumnHidden(1, true);
    m_lstFiles->verticalHeader()->hide();
    // Rows are at least 18 pixels tall so the 16-pixel file icons fit.
    m_lstFiles->verticalHeader()->setDefaultSectionSize(qMax(18, fontMetrics().height() + 4));
    m_lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstFiles->setWordWrap(false);

    // The header image is rendered at the label's size and the screen's pixel ratio so that it
    // stays sharp.
    m_wndHeader->setPixmap(CResourceIcons::Named(QStringLiteral(":/images/wizard-header.svg"))
                               .pixmap(m_wndHeader->size(), devicePixelRatioF()));
    m_wndHeader->setScaledContents(true);
    m_btnSingle->setText(QStringLiteral("Open Single File :"));
    m_btnMultiple->setText(QStringLiteral("Open Multiple File(s) :"));
    m_btnSnapshot->setText(QStringLiteral(" Load Snapshot Only"));
    m_lblSource->setText(QStringLiteral("Select source OLM file"));
    m_lblBrowseHint->setText(QStringLiteral(
        "Please click the Browse button to select source OLM file or click search to find OLM file(s)."));
    m_lblTempHint->setText(QStringLiteral("Select the path for saving temporary files created during repair process"));
    QPalette darkGreen = m_lblTempHint->palette();
    darkGreen.setColor(QPalette::WindowText, QColor(0, 60, 0));
    m_lblTempHint->setPalette(darkGreen);
    setWindowTitle(QStringLiteral("Select corrupted source OLM file"));
    QFont bold = font();
    bold.setBold(true);
    for (QWidget* control : std::initializer_list<QWidget*>{m_btnSingle, m_btnMultiple, m_btnSnapshot, m_lblSource,
                                                            m_lblBrowseHint, m_chk1052, m_chk1084})
        control->setFont(bold);
    m_wndBrowseEdit->SetFilter(QString::fromLatin1(kBrowseEditFilter));

    // The default temporary folder is this process's private one, which goes when it ends: the
    // history never keeps such a folder, nor anything inside one.
    m_cmbTempPath->m_isTransient = &CProcessTempFolder::IsInProcessFolder;
    // The histories are bound crosswise: each field keeps its own section and prefix names.
    m_cmbTempPath->LoadHistory(QStringLiteral("Quenso Info 1"), QStringLiteral("Edb File"));
    m_cmbStmPath->LoadHistory(QStringLiteral("Quenso Info 2"), QStringLiteral("Log File"));
    m_cmbLogPath->LoadHistory(QStringLiteral("Quenso Info 3"), QStringLiteral("Stm File"));
    m_cmbOlmPath->LoadHistory(QStringLiteral("Quenso Info 4"), QStringLiteral("Temp Path"));
    // Loading restores each combo's last text, and this blanks it again: the fields start empty
    // and the histories stay only in the drop-down lists. The temp field then gets the default
    // folder, which its transient test keeps out of the profile.
    for (CHistoryCombo* combo : {m_cmbOlmPath, m_cmbLogPath, m_cmbStmPath, m_cmbTempPath})
        combo->setEditText(QString());
    m_cmbTempPath->setEditText(GetTempFolderPath());

    // setChecked does not emit clicked, so the single-mode setup is called directly.
    m_btnSingle->setChecked(true);
    OnSingleMode();
    m_btnSnapshot->hide();
}

void CMirelSelectEDBFileDlg::OnSetActive()
{
    // Flag 2 enables only Next; Back and Finish stay off.
    SetWizardButtons(2);
    if (CMirelPropSheet* sheet = Sheet())
        sheet->setWindowTitle(QStringLiteral("Select Recovery Mode"));
    // The path can be typed at once; the page is shown only after this returns.
    QTimer::singleShot(0, m_cmbOlmPath, [combo = m_cmbOlmPath] {
        if (combo->isEnabled())
            combo->setFocus(Qt::OtherFocusReason);
    });
}

void CMirelSelectEDBFileDlg::SetModeControls(bool multiple)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_cmbOlmPath, m_btnBrowse, m_btnSearch})
        control->setEnabled(!multiple);
    for (QWidget* control : std::initializer_list<QWidget*>{m_lstFiles, m_btnAddFiles, m_btnRemoveFiles})
        control->setEnabled(multiple);
    // Changing the mode always returns the buttons to Next only, which also undoes the Finish that
    // snapshot mode sets.
    SetWizardButtons(2);
}

void CMirelSelectEDBFileDlg::OnSingleMode()
{
    SetModeControls(false);
}

void CMirelSelectEDBFileDlg::OnMultipleMode()
{
    SetModeControls(true);
}

void CMirelSelectEDBFileDlg::OnLoadSnapshotOnly()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_cmbOlmPath, m_btnBrowse, m_btnSearch, m_cmbTempPath, m_btnBrowseTemp,
                                         m_lstFiles, m_btnAddFiles, m_btnRemoveFiles, m_chk1084})
        control->setEnabled(false);
    // Flag 4 makes the sheet show Finish in place of Next.
    SetWizardButtons(4);
}

void CMirelSelectEDBFileDlg::FillCompanionFields(const QString& archivePath)
{
    const qsizetype lastSlash = archivePath.lastIndexOf(QLatin1Char('/'));
    // A path with no slash, or only a slash at the start such as "/a.olm", leaves the companion
    // fields unchanged. For "/data/x.olm" the log folder becomes "/data" and the STM file is
    // searched for in "/data/".
    if (lastSlash <= 0)
        return;
    const QString folder = archivePath.left(lastSlash);
    m_cmbLogPath->setEditText(folder);
    m_cmbStmPath->setEditText(FindCompanionStm(folder + QLatin1Char('/')));
}

void CMirelSelectEDBFileDlg::OnBrowse()
{
    // The filter is set again on each call because OnInitDialog gave the edit a different one. The
    // edit is cleared first so that an empty text afterwards is taken as no choice.
    m_wndBrowseEdit->SetFilter(kBrowseFilter);
    m_wndBrowseEdit->clear();
    m_wndBrowseEdit->BrowseForFile();
    const QString path = m_wndBrowseEdit->text();
    if (path.isEmpty())
        return;
    m_cmbOlmPath->setEditText(path);
    FillCompanionFields(path);
}

void CMirelSelectEDBFileDlg::OnSearch()
{
    CSearchOlmFilesDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_cmbOlmPath->setEditText(dialog.m_strPath);
    FillCompanionFields(dialog.m_strPath);
}

void CMirelSelectEDBFileDlg::BrowseFolderInto(CHistoryCombo* combo)
{
    // The folder dialog starts from the field's current text, and the field changes only when a
    // folder came back.
    m_wndBrowseEdit->setText(combo->currentText());
    m_wndBrowseEdit->BrowseForFolder();
    if (!m_wndBrowseEdit->text().isEmpty())
        combo->setEditText(m_wndBrowseEdit->text());
}

QString CMirelSelectEDBFileDlg::FindCompanionStm(const QString& folder)
{
    // The first *.stm file by name, ignoring case, with hidden and system files included. The
    // folder must end with a slash, because the name is appended to it directly.
    const QStringList matches = QDir(folder).entryList(
        {QStringLiteral("*.stm")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    return matches.isEmpty() ? QString() : folder + matches.constFirst();
}

bool CMirelSelectEDBFileDlg::PathContainsExtension(const QString& path, const QString& extension)
{
    // An empty path passes. Otherwise the extension only has to appear somewhere in the
    // upper-cased path, so "/olmdata/x.txt" passes the test for "OLM".
    return path.isEmpty() || path.toUpper().contains(extension);
}

bool CMirelSelectEDBFileDlg::IsFileInUse(const QString& path) const
{
    const QString upper = path.toUpper();
    // The archive the program already has open, as set by SetOpenArchivePaths, is not reported as
    // in use, and neither is an empty path.
    if (upper.isEmpty() || upper == m_strOpenOlmPath || upper == m_strOpenStmPath)
        return false;
    // A folder opens like a file here, but it is no archive.
    if (!QFileInfo(path).isFile())
        return true;
    CWin32Handle handle;
    // The file counts as in use when it cannot be opened for exclusive reading.
    return !handle.OpenExclusiveRead(path);
}

// Logs the refusal with the paths involved, shows the text, and returns false, so a check can end
// with return Fail(...).
bool CMirelSelectEDBFileDlg::Fail(const QString& text)
{
    qCDebug(lcFileSelection) << "refused:" << text << "archive" << m_strOlmPath << "temporary folder"
                             << m_strWorkFolder;
    CMessageBox::Show(this, text);
    return false;
}

// Reads the paths from column 0 in the order the rows are shown.
QStringList CMirelSelectEDBFileDlg::ListedPaths() const
{
    QStringList paths;
    for (int row = 0; row < m_lstFiles->rowCount(); ++row)
        paths.append(m_lstFiles->item(row, 0)->text());
    return paths;
}

void CMirelSelectEDBFileDlg::CopyFieldsFromControls()
{
    m_strLogPath = m_cmbLogPath->currentText();
    m_strOlmPath = m_cmbOlmPath->currentText();
    m_strStmPath = m_cmbStmPath->currentText();
    m_strWorkFolder = m_cmbTempPath->currentText();
    m_bMultiple = m_btnMultiple->isChecked() ? 1 : 0;
    // The file list is emptied here, so in single mode it stays empty.
    m_fileList.clear();
}

// Multiple mode checks only that the list is not empty and that the temporary folder exists and is
// a folder. m_fileList is filled before those folder checks run.
bool CMirelSelectEDBFileDlg::CheckMultiple()
{
    if (m_lstFiles->rowCount() == 0)
        return Fail(QStringLiteral("Please add file to convert."));
    m_fileList = ListedPaths();
    if (!Exists(m_strWorkFolder))
        return Fail(QString::fromLatin1(kBadTempFolder));
    if (!IsFolder(m_strWorkFolder))
        return Fail(QString::fromLatin1(kBadTempPath));
    return true;
}

bool CMirelSelectEDBFileDlg::CheckSingle()
{
    // The checks run in this order and only the first failure is shown. The log path and the STM
    // path may both be empty, but the archive path and the temporary folder must exist.
    if (!m_strLogPath.isEmpty() && !Exists(m_strLogPath))
        return Fail(QStringLiteral("Please provide a valid path for log files..."));
    if (!Exists(m_strOlmPath))
        return Fail(QStringLiteral("Please provide a valid path for OLM file..."));
    if (!Exists(m_strWorkFolder))
        return Fail(QString::fromLatin1(kBadTempFolder));
    if (!PathContainsExtension(m_strOlmPath, QStringLiteral("OLM")))
        return Fail(QStringLiteral("Please provide a valid OLM file path..."));
    if (!PathContainsExtension(m_strStmPath, QStringLiteral("STM")))
        return Fail(QStringLiteral("Please provide a valid STM file path..."));
    if (!IsFolder(m_strWorkFolder))
        return Fail(QString::fromLatin1(kBadTempPath));
    if (!m_strLogPath.isEmpty() && !IsFolder(m_strLogPath))
        return Fail(QStringLiteral("Please provide a valid Log path..."));
    // The STM file is tried only when the archive is not reported in use.
    if (IsFileInUse(m_strOlmPath) || IsFileInUse(m_strStmPath))
        return Fail(QString::fromLatin1(kInUse));
    return true;
}

bool CMirelSelectEDBFileDlg::MakeWorkFolderAndSaveHistory()
{
    // An empty result means the work folder could not be made. On success the new folder replaces
    // the one the user gave, for the pages that follow.
    const QString workFolder = MakeBackupWorkFolder(m_strWorkFolder);
    if (workFolder.isEmpty())
        return Fail(QString::fromLatin1(kBadTempPath));
    m_strWorkFolder = workFolder;
    // Each combo adds its current text to its history before writing it; the temp combo skips
    // transient folders.
    for (CHistoryCombo* combo : {m_cmbTempPath, m_cmbStmPath, m_cmbLogPath, m_cmbOlmPath})
        combo->SaveHistory(true);
    return true;
}

int CMirelSelectEDBFileDlg::OnWizardNext()
{
    CopyFieldsFromControls();
    // The sheet moves on when this returns 0 and stays on the page for -1. Multiple mode neither
    // makes a work folder nor saves any history.
    if (m_bMultiple != 0)
        return CheckMultiple() ? 0 : -1;
    return CheckSingle() && MakeWorkFolderAndSaveHistory() ? 0 : -1;
}

void CMirelSelectEDBFileDlg::OnOK()
{
    CopyFieldsFromControls();
    // The OK button always takes the single-file path, whatever mode is selected.
    m_bMultiple = 0;
    if (!CheckSingle() || !MakeWorkFolderAndSaveHistory())
        return;
    // Calling QDialog::done directly goes past the sheet's own done, so OnWizardFinish is not
    // asked.
    if (CMirelPropSheet* sheet = Sheet())
        sheet->QDialog::done(QDialog::Accepted);
}

void CMirelSelectEDBFileDlg::OnAddFiles()
{
    QStringList paths = ListedPaths();
    // The texts of the hidden second column are kept alongside the paths, with an empty text where
    // a row has no item.
    QStringList seconds;
    for (int row = 0; row < m_lstFiles->rowCount(); ++row)
        seconds.append(m_lstFiles->item(row, 1) != nullptr ? m_lstFiles->item(row, 1)->text() : QString());
    const QStringList chosen = CShell::BrowseForOpenFiles(this, QStringLiteral("Select file(s) to repair"),
                                                          QString::fromLatin1(kAddFilesFilter));
    for (const QString& choice : chosen) {
        const QString path = CollapseDoubledSlashes(choice);
        // Duplicates are compared as exact strings after slashes are collapsed, and each duplicate
        // gets its own message.
        if (paths.contains(path)) {
            CMessageBox::Show(this, path + QStringLiteral(" already exist in the list"));
            continue;
        }
        paths.append(path);
        seconds.append(QString());
    }
    RebuildList(paths, seconds);
}

void CMirelSelectEDBFileDlg::RebuildList(const QStringList& paths, const QStringList& seconds)
{
    // Each rebuild starts from an empty table and reads the mount table once. Paths without ".OLM"
    // in any case are skipped. Every row is inserted at the top, so the shown order is the reverse
    // of the given order: rows [a, b] plus c give [c, b, a].
    m_lstFiles->setRowCount(0);
    const CMountTable mounts = CMountTable::FromSystem();
    bool network = false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (!path.toUpper().contains(QStringLiteral(".OLM")))
            continue;
        m_lstFiles->insertRow(0);
        auto* name = new QTableWidgetItem(CSysIconList::Icon(CSysIconList::GetIconIndex(path)), path);
        m_lstFiles->setItem(0, 0, name);
        // value(i) yields an empty text when the list of second texts is shorter than the list of
        // paths.
        m_lstFiles->setItem(0, 1, new QTableWidgetItem(seconds.value(i)));
        network = network || mounts.IsNetworkPath(path);
    }
    if (network)
        CMessageBox::Show(this, QString::fromLatin1(kNetworkWarning));
}

void CMirelSelectEDBFileDlg::OnRemoveFiles()
{
    QList<int> rows;
    // The selection gives one index per selected cell, so rows can repeat. They are sorted from
    // the bottom up and repeats dropped, so each removal leaves the rows still to be removed in
    // place. For example, [1, 3, 1] becomes [3, 1].
    const auto selected = m_lstFiles->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        m_lstFiles->removeRow(row);
}
