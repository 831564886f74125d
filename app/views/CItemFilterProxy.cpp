/*
 * Filters the rows of a CItemGridModel by keeping trimmed, non-empty filter texts per column in
 * m_filters. SetColumnFilter updates that map and refilters, and filterAcceptsRow tests each row's
 * cells directly against it.
 */
#include "CItemFilterProxy.h"

#include "CItemGridModel.h"
#include "ShownText.h"

CItemFilterProxy::CItemFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Rows come in batches during a listing; filtering them as they come keeps the
    // filtered view live without sorting.
    setDynamicSortFilter(true);
}

void CItemFilterProxy::SetGridModel(CItemGridModel* model)
{
    m_pGrid = model;
    setSourceModel(model);
}

void CItemFilterProxy::SetColumnFilter(int column, const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text that trims to the current filter, such as "  abc " after "abc", does not refilter.
    if (m_filters.value(column) == trimmed)
        return;
    if (trimmed.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, trimmed);
    invalidateFilter();
}

bool CItemFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const
{
    // With no filter or no model, every row passes.
    if (m_filters.isEmpty() || m_pGrid == nullptr)
        return true;
    const CGridRow* row = m_pGrid->RowAt(sourceRow);
    if (row == nullptr)
        return false;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const CGridCell* cell = row->GetItem(it.key());
        // A column with no cell in this row fails the row, just as a cell without the text does.
        if (cell == nullptr || !ShownText(cell->Text()).contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}
