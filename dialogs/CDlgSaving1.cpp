/*
 * Builds the first page of the save wizard: a one-column grid filled from the static kRows table,
 * where rows whose save type is 0 are bold captions and every other row is a selectable output
 * type. After the grid is built, a zero-delay timer selects the row whose preselect code matches
 * m_nPreselect and gives the grid focus. On Next, the selected row's save type, mail service, IMAP
 * server and port are written into the shared CSaveChoices, and the PST flag goes to the sheet's
 * m_bTopicFlag1 for later pages. A PDF choice first asks m_hasGhostscript, and is refused with a
 * notice when that function is empty or answers false.
 */
#include "CDlgSaving1.h"

#include "CGhostscriptInfoDlg.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CPdfOutput.h"
#include "CProfile.h"
#include "CSaveChoices.h"
#include "PdfMessageBoxes.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// Shown by OnWizardNext both when nothing is selected and when the selected row is a caption.
const QString CDlgSaving1::kSelectSaveType = QStringLiteral("Please select save type.");

// Preset hosts are the services' published IMAP hosts.
const CDlgSaving1::Row CDlgSaving1::kRows[] = {
    {"Single File", -1, 0, nullptr, nullptr, 0, 0},
    {"PST file ( MS Outlook )", 7, 1, nullptr, nullptr, 0, 1},
    {"Maildir folder ( mail programs )", 0, 3, nullptr, nullptr, 0, 2},
    {"MBOX file", 10, 5, nullptr, nullptr, 0, 3},
    {"Multiple Files", -1, 0, nullptr, nullptr, 0, 0},
    {"MSG file", 5, 2, nullptr, nullptr, 0, 4},
    {"EML file", 1, 4, nullptr, nullptr, 0, 5},
    {"TXT file", 9, 7, nullptr, nullptr, 0, 6},
    {"RTF file", 8, 8, nullptr, nullptr, 0, 7},
    {"HTML file", 2, 10, nullptr, nullptr, 0, 8},
    {"MHTML file", 4, 11, nullptr, nullptr, 0, 9},
    {"PDF file", 6, 12, nullptr, nullptr, 0, 10},
    {"Email Servers", -1, 0, nullptr, nullptr, 0, 0},
    {"Office 365", 15, 6, "Office 365", "outlook.office365.com", 993, 11},
    {"GroupWise", 16, 6, "GroupWise", "", 0, 12},
    {"IBM Domino ( Lotus Domino )", 17, 6, "IBM Domino ( Lotus Domino )", "", 0, 13},
    {"Microsoft Exchange Server", 18, 6, "Microsoft Exchange Server", "", 0, 14},
    {"Web Based Email Clients", -1, 0, nullptr, nullptr, 0, 0},
    {"Gmail", 19, 6, "Gmail", "imap.gmail.com", 993, 15},
    {"Google Apps", 19, 6, "Google Apps - Gmail", "imap.gmail.com", 993, 21},
    {"Yahoo", 20, 6, "Yahoo", "imap.mail.yahoo.com", 993, 16},
    {"AOL", 24, 6, "AOL", "imap.aol.com", 143, 17},
    {"Outlook.com/Hotmail.com/Live.com", 22, 6, "Outlook.com/Hotmail.com/Live.com", "outlook.office365.com", 993, 18},
    {"iCloud", 25, 6, "iCloud", "imap.mail.me.com", 993, 19},
    {"Company IMAP Account", 3, 6, "Company IMAP Account", "", 0, 20},
};
// std::size counts the table at compile time: 25 rows, 4 of them captions. OnInitDialog sizes the
// grid with this count, so a row added to kRows needs no other count changed.
const int CDlgSaving1::kRowCount = int(std::size(CDlgSaving1::kRows));

CDlgSaving1::CDlgSaving1(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices)
{
    // The whole check of the queue setup: a Ghostscript that runs, recorded in the settings file.
    m_hasGhostscript = [this] {
        // The lambda runs only when Next is pressed on a PDF row, not at construction. It installs
        // the PDF message boxes on this page before configuring, and passes only when
        // ConfigureGhostscript returns exactly 1.
        InstallPdfMessageBoxes(this);
        return CPdfOutput(CProfile::Current()).Setup().ConfigureGhostscript() == 1;
    };
}

void CDlgSaving1::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_wndInstruction = new QLabel(QStringLiteral("Select the output type to save the recovered data."), this);
    QFont bold = m_wndInstruction->font();
    bold.setBold(true);
    m_wndInstruction->setFont(bold);
    layout->addWidget(m_wndInstruction);
    // The grid gets one row per kRows entry, in table order, so grid row i and table index i start
    // out equal.
    m_wndGrid = new QTableWidget(kRowCount, 1, this);
    m_wndGrid->setObjectName(QStringLiteral("saveTypeGrid"));
    m_wndGrid->setHorizontalHeaderLabels({QStringLiteral("Save To")});
    m_wndGrid->setColumnWidth(0, 600);
    m_wndGrid->verticalHeader()->hide();
    m_wndGrid->verticalHeader()->setDefaultSectionSize(20);
    m_wndGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_wndGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < kRowCount; ++i) {
        auto* cell = new QTableWidgetItem(QString::fromUtf8(kRows[i].m_label));
        // The table index is stored in the item, and OnWizardNext finds the row from this value
        // rather than from the grid position.
        cell->setData(Qt::UserRole, i);
        // Caption rows are marked only by the bold font here; they stay selectable, and
        // OnWizardNext is what refuses them.
        if (kRows[i].m_nSaveType == 0) {
            QFont font = cell->font();
            font.setBold(true);
            cell->setFont(font);
        }
        m_wndGrid->setItem(i, 0, cell);
    }
    layout->addWidget(m_wndGrid);
    // The zero delay runs the refresh after OnInitDialog has returned and control is back in the
    // event loop, not while the page is still being built.
    QTimer::singleShot(0, this, [this] { OnRefreshGrid(); });
}

void CDlgSaving1::OnRefreshGrid()
{
    // Codes 1 to 21 are the ones the table uses; 0, the default, and any other value select
    // nothing. Example: 15 finds the Gmail row and selects it by its label "Gmail", and 21 finds
    // Google Apps.
    if (m_nPreselect >= 1 && m_nPreselect <= 21) {
        for (int i = 0; i < kRowCount; ++i) {
            // Caption rows carry preselect 0 and are skipped by the save-type test as well; the
            // first matching row wins.
            if (kRows[i].m_nSaveType != 0 && kRows[i].m_nPreselect == m_nPreselect) {
                SelectLabel(QString::fromUtf8(kRows[i].m_label));
                break;
            }
        }
    }
    m_wndGrid->setFocus();
}

bool CDlgSaving1::SelectLabel(const QString& label)
{
    EnsureInitialized();
    for (int i = 0; i < kRowCount; ++i) {
        // The whole caption text is compared, and caption rows are not excluded, so a caption
        // label can be selected this way.
        if (m_wndGrid->item(i, 0)->text() == label) {
            m_wndGrid->selectRow(i);
            return true;
        }
    }
    return false;
}

void CDlgSaving1::OnSetActive()
{
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Select Output Type"));
    SetWizardButtons(2);
}

int CDlgSaving1::OnWizardNext()
{
    const QList<QTableWidgetItem*> selected = m_wndGrid->selectedItems();
    // With no selection the row is null; otherwise it comes from the table index stored under
    // Qt::UserRole.
    const Row* row = selected.isEmpty() ? nullptr : &kRows[selected.first()->data(Qt::UserRole).toInt()];
    if (row == nullptr || row->m_nSaveType == 0) {
        CMessageBox::Show(this, kSelectSaveType);
        return -1;
    }
    m_nSaveType = row->m_nSaveType;
    // m_nSaveType is already set at this point, but m_choices is left untouched when the PDF check
    // fails, so a refused PDF choice never reaches later pages.
    if (m_nSaveType == CSaveChoices::kPdf && !(m_hasGhostscript && m_hasGhostscript())) {
        ShowGhostscriptNotice();
        return -1;
    }
    m_choices.m_nSaveType = m_nSaveType;
    // A null service or server in the table becomes an empty string; file rows also carry port 0.
    m_choices.m_strMailService = row->m_service != nullptr ? QString::fromUtf8(row->m_service) : QString();
    m_choices.m_strImapServer = row->m_server != nullptr ? QString::fromUtf8(row->m_server) : QString();
    m_choices.m_nImapPort = row->m_nPort;
    // The value is 1 only for PST. The sheet flag written below is what the destination page reads
    // to word its captions.
    m_bOutlookFormat = m_nSaveType == CSaveChoices::kPst ? 1 : 0;
    m_choices.m_bSaveAsPst = m_bOutlookFormat != 0;
    if (m_pSheet != nullptr)
        m_pSheet->m_bTopicFlag1 = static_cast<unsigned char>(m_bOutlookFormat);
    return 0;
}

void CDlgSaving1::ShowGhostscriptNotice()
{
    // Tests answer message boxes in advance; the notice is a window of its own, so there it is
    // only recorded as a message.
    if (CMessageBox::IsTestMode()) {
        CMessageBox::Show(this, QStringLiteral("Ghostscript is not installed. Please install Ghostscript to save PDF "
                                               "file(s)."));
        return;
    }
    // Outside test mode the notice runs as its own modal dialog through exec, and Next stays
    // refused after it closes.
    CGhostscriptInfoDlg notice(this);
    notice.exec();
}
