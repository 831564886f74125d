/*
 * Edits a list of date ranges and a mode: 0 saves all time, 1 saves only inside the ranges, 2
 * leaves them out. Rows come from the range dialog through AddRange. Validate copies the rows into
 * the four public lists, which the caller reads after it returns true.
 */
#include "CDateFilterPage.h"

#include "CMessageBox.h"
#include "CSelectDateRangeDlg.h"
#include "CTextFilterPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString CDateFilterPage::kAlreadyPresent = QStringLiteral("This range of date is already present in list.");

CDateFilterPage::CDateFilterPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* modeRow = new QHBoxLayout;
    m_wndMode = new QComboBox(this);
    m_wndMode->setObjectName(QStringLiteral("mode"));
    m_wndMode->addItems({QStringLiteral("Save all time"), QStringLiteral("Save between selected date range(s)"),
                         QStringLiteral("Do not save between selected date range(s)")});
    modeRow->addWidget(new QLabel(QStringLiteral("Include :"), this));
    modeRow->addWidget(m_wndMode);
    modeRow->addStretch();
    layout->addLayout(modeRow);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ranges"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("First Date"), QStringLiteral("Second Date")});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 150);
    m_list->setEnabled(false);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Date Range "), this);
    add->setObjectName(QStringLiteral("add"));
    auto* remove = new QPushButton(QStringLiteral("Remove Date Range"), this);
    remove->setObjectName(QStringLiteral("remove"));
    connect(add, &QPushButton::clicked, this, &CDateFilterPage::OnAddRange);
    connect(remove, &QPushButton::clicked, this, &CDateFilterPage::OnRemoveRange);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The list is usable only when a mode other than save all time is chosen; its rows stay while
    // it is disabled.
    connect(m_wndMode, &QComboBox::currentIndexChanged, this, [this](int mode) { m_list->setEnabled(mode != 0); });
}

void CDateFilterPage::OnAddRange()
{
    CSelectDateRangeDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    AddRange(dialog.m_strFirst, dialog.m_strSecond, dialog.m_dtFirst, dialog.m_dtSecond);
}

bool CDateFilterPage::AddRange(const QString& firstText, const QString& secondText, const QDateTime& first,
                               const QDateTime& second)
{
    // Duplicates are found by the stored dates, not the shown texts, so a range with the same two
    // dates but other texts is refused.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->data(0, Qt::UserRole).toDateTime() == first && row->data(1, Qt::UserRole).toDateTime() == second) {
            CMessageBox::Show(this, kAlreadyPresent);
            return false;
        }
    }
    // Each column keeps its date under Qt::UserRole beside the text; Validate and the duplicate
    // check read it back from there.
    auto* row = new QTreeWidgetItem(m_list, {firstText, secondText});
    row->setData(0, Qt::UserRole, first);
    row->setData(1, Qt::UserRole, second);
    return true;
}

void CDateFilterPage::OnRemoveRange()
{
    // Deleting a tree item takes it out of the list; with nothing selected, nothing happens.
    qDeleteAll(m_list->selectedItems());
}

bool CDateFilterPage::Validate()
{
    // Outputs are cleared first, so a second call never appends to the first call's rows, and mode
    // 0 leaves them empty.
    m_firstTexts.clear();
    m_secondTexts.clear();
    m_firstDates.clear();
    m_secondDates.clear();
    m_nMode = m_wndMode->currentIndex();
    if (m_nMode == 0)
        return true;
    // A filtering mode with no ranges is refused with the shared add-an-item message.
    if (m_list->topLevelItemCount() == 0) {
        CMessageBox::Show(this, CTextFilterPage::kAddItem);
        return false;
    }
    // The four lists stay index-aligned: entry i of each comes from row i, in list order.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        m_firstTexts << row->text(0);
        m_secondTexts << row->text(1);
        m_firstDates << row->data(0, Qt::UserRole).toDateTime();
        m_secondDates << row->data(1, Qt::UserRole).toDateTime();
    }
    return true;
}
