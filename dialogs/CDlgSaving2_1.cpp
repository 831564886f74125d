/*
 * Builds the PST page of the save wizard: a split-size list and an optional store name prefix
 * whose field is enabled only while its box is checked. On Next, the prefix is checked with
 * PrefixError only when the box is checked, and an unchecked box stores an empty prefix. The split
 * choice is stored as the list index: 0 for no split, and 1 to 8 for the sizes in list order.
 */
#include "CDlgSaving2_1.h"

#include "CMessageBox.h"
#include "CMirelPropSheet.h"
#include "CSaveChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CDlgSaving2_1::CDlgSaving2_1(CSaveChoices& choices, QWidget* parent) : CMirelPropPage(parent), m_choices(choices) {}

void CDlgSaving2_1::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Manage recovered PST data using Split option and Attach prefix to store name."), this));
    m_wndSplit = new QComboBox(this);
    m_wndSplit->addItems({QStringLiteral("Do not split file"), QStringLiteral("1 GB"), QStringLiteral("1.5 GB"),
                          QStringLiteral("2 GB"), QStringLiteral("2.5 GB"), QStringLiteral("3 GB"),
                          QStringLiteral("3.5 GB"), QStringLiteral("4 GB"), QStringLiteral("5 GB")});
    layout->addWidget(m_wndSplit);
    m_wndPrefixCheck = new QCheckBox(QStringLiteral("Attach prefix to store name"), this);
    m_wndPrefix = new QLineEdit(this);
    m_wndPrefix->setEnabled(false);
    // toggled keeps the field's enabled state equal to the box; the field starts disabled to match
    // the unchecked box.
    connect(m_wndPrefixCheck, &QCheckBox::toggled, m_wndPrefix, &QWidget::setEnabled);
    layout->addWidget(m_wndPrefixCheck);
    layout->addWidget(m_wndPrefix);
    layout->addStretch();
}

void CDlgSaving2_1::OnSetActive()
{
    SetWizardButtons(1 | 2);
    if (m_pSheet != nullptr)
        m_pSheet->setWindowTitle(QStringLiteral("Manage Recovered PST"));
}

QString CDlgSaving2_1::PrefixError(const QString& prefix)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // The checks run in order, so the first failing rule gives the message: an empty prefix, then
    // any of the nine forbidden characters, then a length over kMaxPrefix. Example:
    // "ab:cdefghijkl" is refused for the colon before its length is counted.
    if (prefix.isEmpty())
        return QStringLiteral("Please provide prefix");
    for (QChar c : prefix) {
        if (forbidden.contains(c))
            return QStringLiteral("Prefix can't contain any of the following characters:\r\n") + forbidden;
    }
    if (prefix.size() > kMaxPrefix)
        return QStringLiteral("Prefix cannot be greater than 10 characters");
    return {};
}

int CDlgSaving2_1::OnWizardNext()
{
    QString prefix;
    // An unchecked box skips validation entirely, so any text left in the disabled field is
    // ignored.
    if (m_wndPrefixCheck->isChecked()) {
        prefix = m_wndPrefix->text();
        const QString error = PrefixError(prefix);
        if (!error.isEmpty()) {
            CMessageBox::Show(this, error);
            return -1;
        }
    }
    m_choices.m_strPrefix = prefix;
    // The split is stored as the list index, for example 3 for "2 GB".
    m_choices.m_nSplit = m_wndSplit->currentIndex();
    return 0;
}
