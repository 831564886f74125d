/*
 * Builds one filter page: a mode combo box above an editable list that allows multiple selection,
 * with New and Delete buttons below. The list is enabled only while the mode is not All. Validate
 * copies the mode and the non-blank texts into m_nMode and m_items for the caller, refusing a
 * non-All mode with no texts.
 */
#include "CTextFilterPage.h"

#include "CMessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

const QString CTextFilterPage::kAddItem = QStringLiteral("Please add item in list");

CTextFilterPage::CTextFilterPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    m_wndMode = new QComboBox(this);
    m_wndMode->setObjectName(QStringLiteral("mode"));
    m_wndMode->addItems({QStringLiteral("All"), QStringLiteral("Contains"), QStringLiteral("Does not Contain")});
    modeRow->addWidget(new QLabel(QStringLiteral("Include :"), this));
    modeRow->addWidget(m_wndMode);
    modeRow->addStretch();
    layout->addLayout(modeRow);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("New"), this);
    auto* remove = new QPushButton(QStringLiteral("Delete"), this);
    // New adds an empty row at the end and opens its editor, so the user types straight into it.
    connect(add, &QPushButton::clicked, this, [this] {
        AddItem(QString());
        m_list->editItem(m_list->item(m_list->count() - 1));
    });
    // Deleting the selected items also takes them out of the list; with nothing selected nothing
    // happens.
    connect(remove, &QPushButton::clicked, this, [this] { qDeleteAll(m_list->selectedItems()); });
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_wndMode, &QComboBox::currentIndexChanged, this, &CTextFilterPage::OnModeChanged);
    // Applies the starting mode, index 0 (All), which disables the list.
    OnModeChanged(0);
}

void CTextFilterPage::OnModeChanged(int mode)
{
    m_list->setEnabled(mode != 0);
}

void CTextFilterPage::AddItem(const QString& text)
{
    auto* item = new QListWidgetItem(text, m_list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

bool CTextFilterPage::Validate()
{
    m_items.clear();
    // Mode indexes follow the combo order: 0 All, 1 Contains, 2 Does not Contain. m_items is left
    // empty for All.
    m_nMode = m_wndMode->currentIndex();
    if (m_nMode == 0)
        return true;
    // A blank entry matches every text: "Does not Contain" it would leave nothing to save.
    for (int i = 0; i < m_list->count(); ++i) {
        if (!m_list->item(i)->text().trimmed().isEmpty())
            m_items << m_list->item(i)->text();
    }
    if (m_items.isEmpty()) {
        CMessageBox::Show(this, kAddItem);
        return false;
    }
    return true;
}
