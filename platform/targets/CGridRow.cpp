/*
 * A row owns its cells, and every slot holds a cell from construction on, so GetItem is null only
 * for an index outside the row.
 */
#include "CGridRow.h"

CGridRow::CGridRow(int cellCount)
{
    // A negative count gives a row without cells.
    m_cells.resize(size_t(std::max(cellCount, 0)));
    for (std::unique_ptr<CGridCell>& cell : m_cells)
        cell = std::make_unique<CGridCell>();
}

CGridCell* CGridRow::GetItem(int index)
{
    return index >= 0 && index < GetItemCount() ? m_cells[size_t(index)].get() : nullptr;
}

const CGridCell* CGridRow::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_cells[size_t(index)].get() : nullptr;
}

bool CGridRow::ReplaceItem(int index, std::unique_ptr<CGridCell> cell)
{
    // A null cell is refused as well, so no slot ever becomes empty.
    if (index < 0 || index >= GetItemCount() || !cell)
        return false;
    m_cells[size_t(index)] = std::move(cell);
    return true;
}
