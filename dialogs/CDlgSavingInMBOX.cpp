/*
 * Builds the MBOX destination page: a read-only two-column grid of the mail clients in kClients
 * and a folder field filled by Browse. Browse shows the chosen folder and clears it again for a
 * network path, without touching the shared choices. Finish needs a selected client row and a
 * folder that passes CDlgSaving3::DestinationError. Only then does it write both the client name
 * and the folder into CSaveChoices, so a refused attempt leaves them unchanged.
 */
#include "CDlgSavingInMBOX.h"

#include "CDlgSaving3.h"
#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CMountTable.h"
#include "CSaveChoices.h"
#include "CShell.h"
#include "DialogControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

const QString CDlgSavingInMBOX::kSelectClient = QStringLiteral("Please select E-mail client.");

namespace {

// Each entry is a client name, which becomes the stored choice, and a versions note that is only
// shown in the second column.
const char* const kClients[][2] = {
    {"AppleMail", "AppleMail 2, 3, 4, 5, 6 , 7 , 8 and 8.1 versions"},
    {"Entourage", "Entourage 2004 and 2008 versions"},
    {"Eudora", "Eudora 6.0.1, 6.2, 7.0 and Eudora OSE"},
    {"Postbox", "All versions"},
    {"Netscape", "Netscape series of suites between versions 4.5 to 9.0"},
    {"PocoMail", "PocoMail 4.8 and all latest versions"},
    {"Thunderbird", "Thunderbird to Thunderbird 31 and other latest versions"},
    {"Spicebird", "Spicebird 0.4, 0.8 and other latest versions"},
    {"Opera", "Opera M2, 9.5, 10, 11, 12.10, 12.11 to opera 15 and other latest versions"},
    {"PowerMail", "All versions"},
    {"Claws Mail", "All versions"},
    {"Evolution", "All versions"},
    {"SeaMonkey", "All versions"},
    {"Sylpheed", "All versions"},
    {"Mulberry", "All versions"},
    {"GyazMail", "All versions"},
    {"Gnu", "All versions"},
    {"Sparrow", "All versions"},
    {"The Bat!", "All versions"},
};

} // namespace

CDlgSavingInMBOX::CDlgSavingInMBOX(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices)
{
}

void CDlgSavingInMBOX::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* instruction =
        new QLabel(QStringLiteral("Select the Email client and specify the location to save MBOX files."), this);
    QFont bold = instruction->font();
    bold.setBold(true);
    instruction->setFont(bold);
    instruction->setWordWrap(true);
    layout->addWidget(instruction);
    // The grid gets one row per client, in table order, with both columns filled in the loop
    // below.
    m_wndGrid = new QTableWidget(int(std::size(kClients)), 2, this);
    m_wndGrid->setObjectName(QStringLiteral("clientGrid"));
    m_wndGrid->setHorizontalHeaderLabels({QStringLiteral("E-mail client"), QStringLiteral("Versions")});
    m_wndGrid->setColumnWidth(0, 200);
    m_wndGrid->setColumnWidth(1, 500);
    m_wndGrid->verticalHeader()->hide();
    m_wndGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_wndGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With editing off and whole-row single selection, the grid can only pick one client.
    m_wndGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < int(std::size(kClients)); ++i) {
        m_wndGrid->setItem(i, 0, new QTableWidgetItem(QString::fromUtf8(kClients[i][0])));
        m_wndGrid->setItem(i, 1, new QTableWidgetItem(QString::fromUtf8(kClients[i][1])));
    }
    layout->addWidget(m_wndGrid);
    // The hint has a line of its own, so that the chosen path gets the row's width.
    layout->addWidget(new QLabel(QStringLiteral("Click Browse and select a location to save MBOX files"), this));
    auto* row = new QHBoxLayout;
    m_wndPath = new QLineEdit(this);
    MakeBrowseOnlyField(m_wndPath);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    connect(browse, &QPushButton::clicked, this, &CDlgSavingInMBOX::OnBrowse);
    // Stretch factor 1 gives the path field all the width the button does not need.
    row->addWidget(m_wndPath, 1);
    row->addWidget(browse);
    layout->addLayout(row);
}

void CDlgSavingInMBOX::OnSetActive()
{
    SetWizardButtons(1 | 4);
    // The sheet steps here through the login page, whose caption would otherwise stay.
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Select Destination Path"));
}

// Page 2 is made active before the sheet steps back, so Back lands one page below it, whatever
// page this one follows in the sheet.
int CDlgSavingInMBOX::OnWizardBack()
{
    // Back lands on the page before the current one: the filter page.
    if (m_pSheet != nullptr)
        m_pSheet->SetActivePage(2);
    return 0;
}

void CDlgSavingInMBOX::OnBrowse()
{
    const QString folder = CShell::BrowseForFolder(this, QStringLiteral("Select the Saving Location"));
    if (folder.isEmpty())
        return;
    m_wndPath->setText(folder);
    // This is the same network test as on the destination page, and the message text is shared
    // from CDlgSaving3.
    if (CMountTable::FromSystem().IsNetworkPath(folder)) {
        CMessageBox::Show(this, CDlgSaving3::kNetworkPath);
        m_wndPath->clear();
    }
}

bool CDlgSavingInMBOX::OnWizardFinish()
{
    const QList<QTableWidgetItem*> selected = m_wndGrid->selectedItems();
    // Without a selected row, Finish stops here before the folder is examined.
    if (selected.isEmpty()) {
        CMessageBox::Show(this, kSelectClient);
        return false;
    }
    // Selection covers whole rows, so the first selected item may come from either column. Its row
    // index is used to read the client name from column 0.
    const QString client = m_wndGrid->item(selected.first()->row(), 0)->text();
    const QString folder = m_wndPath->text();
    // The folder is checked by the same rules and in the same order as on the destination page.
    const QString error = CDlgSaving3::DestinationError(folder);
    if (!error.isEmpty()) {
        CMessageBox::Show(this, error);
        return false;
    }
    m_choices.m_strClient = client;
    m_choices.m_strDestination = folder;
    return true;
}
