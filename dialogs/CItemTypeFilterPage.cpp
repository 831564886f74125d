/*
 * Filter tab where the user picks a mode (all types, only the selected types, or all but the
 * selected ones) and marks item types in a multi-select list. The list is enabled only while the
 * mode is not the first one. Validate copies the mode index and the texts of the marked types into
 * public fields and refuses a filtering mode that has no type marked.
 */
#include "CItemTypeFilterPage.h"

#include "CMessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

const QString CItemTypeFilterPage::kSelectItem = QStringLiteral("Please select item from list");

CItemTypeFilterPage::CItemTypeFilterPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    m_wndMode = new QComboBox(this);
    m_wndMode->setObjectName(QStringLiteral("mode"));
    m_wndMode->addItems({QStringLiteral("All"), QStringLiteral("Selected Only"), QStringLiteral("Exclude Selected")});
    modeRow->addWidget(new QLabel(QStringLiteral("Include :"), this));
    modeRow->addWidget(m_wndMode);
    modeRow->addStretch();
    layout->addLayout(modeRow);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("types"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->addItems({QStringLiteral("Email"), QStringLiteral("Calendar"), QStringLiteral("Task"),
                      QStringLiteral("Journal"), QStringLiteral("Notes"), QStringLiteral("Contacts"),
                      QStringLiteral("Distribution List")});
    m_list->setEnabled(false);
    layout->addWidget(m_list);
    // The list starts disabled because the combo starts at index 0, "All".
    connect(m_wndMode, &QComboBox::currentIndexChanged, this, [this](int mode) { m_list->setEnabled(mode != 0); });
}

bool CItemTypeFilterPage::Validate()
{
    // The types are cleared first, so "All" leaves m_types empty, and each call rebuilds the list
    // from the current selection.
    m_types.clear();
    m_nMode = m_wndMode->currentIndex();
    if (m_nMode == 0)
        return true;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->isSelected())
            m_types << m_list->item(i)->text();
    }
    // With a filtering mode and nothing marked, the user is told and the page stays.
    if (m_types.isEmpty()) {
        CMessageBox::Show(this, kSelectItem);
        return false;
    }
    return true;
}
