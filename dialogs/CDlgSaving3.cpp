/*
 * Builds the destination page used for the message and document save types. OnSetActive words its
 * captions from the two sheet flags set by pages 0 and 1, then overrides them for the six document
 * types by indexing kTypeNames. Browse fills the path field and clears it again for a network
 * path. Finish validates the field again with DestinationError and stores it, together with the
 * exclude-deleted box, into the shared CSaveChoices. DestinationError is static, and the MBOX page
 * uses it too.
 */
#include "CDlgSaving3.h"

#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CMountTable.h"
#include "CSaveChoices.h"
#include "CShell.h"
#include "DialogControls.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QString CDlgSaving3::kNetworkPath = QStringLiteral("Network path are not allowed.");
const QString CDlgSaving3::kProvidePath = QStringLiteral("Please provide destination folder path");
const QString CDlgSaving3::kNotWritable =
    QStringLiteral("The destination folder cannot be written. Please select another folder.");

CDlgSaving3::CDlgSaving3(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices) {}

void CDlgSaving3::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    m_wndInstruction = new QLabel(this);
    QFont bold = m_wndInstruction->font();
    bold.setBold(true);
    m_wndInstruction->setFont(bold);
    layout->addWidget(m_wndInstruction);
    m_wndHint = new QLabel(this);
    layout->addWidget(m_wndHint);
    auto* row = new QHBoxLayout;
    m_wndPath = new QLineEdit(this);
    MakeBrowseOnlyField(m_wndPath);
    auto* browse = new QPushButton(QStringLiteral("Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, &CDlgSaving3::OnBrowse);
    row->addWidget(m_wndPath);
    row->addWidget(browse);
    layout->addLayout(row);
    m_wndExcludeDeleted = new QCheckBox(
        QStringLiteral("  Exclude deleted items while saving  (Check this option if you do not want to save deleted "
                       "item(s))"),
        this);
    m_wndExcludeDeleted->hide();
    layout->addWidget(m_wndExcludeDeleted);
    layout->addStretch();
}

void CDlgSaving3::OnSetActive()
{
    // Without a sheet both flags read false, which gives the EML wording. Both flags give "PST
    // file", flag 1 alone "MSG file(s)", flag 2 alone the Maildir wording, and neither flag "EML
    // file(s)".
    const bool flag1 = m_pSheet != nullptr && m_pSheet->m_bTopicFlag1 != 0;
    const bool flag2 = m_pSheet != nullptr && m_pSheet->m_bTopicFlag2 != 0;
    QString what =
        flag1 ? (flag2 ? QStringLiteral("PST file") : QStringLiteral("MSG file(s)")) : QStringLiteral("EML file(s)");
    if (!flag1 && flag2) {
        // The store is a Maildir folder named after the archive, made in the chosen location.
        m_wndHint->setText(QStringLiteral("Click Browse and select a location to save the Maildir folder"));
        m_wndInstruction->setText(QStringLiteral("Select the desired location to save the Maildir folder."));
    } else {
        m_wndHint->setText(QStringLiteral("Click Browse and select a location to save ") + what);
        m_wndInstruction->setText(QStringLiteral("Select the desired location to save ") + what + QLatin1Char('.'));
    }
    static const char* const kTypeNames[] = {"TXT", "RTF", "DOC", "HTML", "MHTML", "PDF"};
    const int type = m_choices.m_nSaveType;
    // This relies on kTxt through kPdf being consecutive and in the order of kTypeNames; for
    // example kTxt + 3 picks "HTML". Types outside the range keep the wording chosen above.
    if (type >= CSaveChoices::kTxt && type <= CSaveChoices::kPdf) {
        what = QString::fromLatin1(kTypeNames[type - CSaveChoices::kTxt]) + QStringLiteral(" file(s)");
        m_wndHint->setText(QStringLiteral("Click Browse and select a location to save ") + what);
        m_wndInstruction->setText(QStringLiteral("Select the desired location to save ") + what + QLatin1Char('.'));
    }
    SetWizardButtons(1 | 4);
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Select Destination Path"));
}

int CDlgSaving3::OnWizardBack()
{
    // The field is cleared so that a folder chosen for one save type is not carried into another
    // after going back.
    m_wndPath->clear();
    // Only PST, with both flags set, skips the jump, so Back goes to the page just before this
    // one. Every other type first makes page 2 active, so that Back lands on page 1.
    const bool pst = m_pSheet != nullptr && m_pSheet->m_bTopicFlag1 != 0 && m_pSheet->m_bTopicFlag2 != 0;
    // Back lands on the page before the current one.
    if (!pst && m_pSheet != nullptr)
        m_pSheet->SetActivePage(2);
    return 0;
}

QString CDlgSaving3::DestinationError(const QString& folder)
{
    // The checks run in order: an empty folder, then a network path by the system mount table,
    // then a path that is not an existing writable directory. A folder that does not exist fails
    // as not writable.
    if (folder.isEmpty())
        return kProvidePath;
    if (CMountTable::FromSystem().IsNetworkPath(folder))
        return kNetworkPath;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return kNotWritable;
    return {};
}

void CDlgSaving3::OnBrowse()
{
    const QString folder = CShell::BrowseForFolder(this, QStringLiteral("Select the Saving Location"));
    // An empty result, as from a cancelled browse, leaves the field and the choices as they were.
    if (folder.isEmpty())
        return;
    m_wndPath->setText(folder);
    // The path is shown first and cleared again when it is on a network mount, so m_strDestination
    // is written only for a folder that passed this test.
    if (CMountTable::FromSystem().IsNetworkPath(folder)) {
        CMessageBox::Show(this, kNetworkPath);
        m_wndPath->clear();
        return;
    }
    m_choices.m_strDestination = folder;
}

bool CDlgSaving3::OnWizardFinish()
{
    const QString folder = m_wndPath->text();
    // The field is checked again here because a folder can vanish or become unwritable after it
    // was browsed.
    const QString error = DestinationError(folder);
    if (!error.isEmpty()) {
        CMessageBox::Show(this, error);
        return false;
    }
    m_choices.m_strDestination = folder;
    // The box is hidden when the page is built, and this page never shows it; its state is still
    // read and stored.
    m_choices.m_bExcludeDeleted = m_wndExcludeDeleted->isChecked();
    return true;
}
