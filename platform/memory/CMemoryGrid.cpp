/*
 * Keeps added rows in order. It answers questions about a cell through one bounds-checked lookup
 * and returns empty values when the row is outside the grid or the row gives no cell.
 */
#include "CMemoryGrid.h"

// The redraw flag has no effect here and a null row is refused. The returned row stays at the same
// address when more rows are added, because the vector owns each row through a pointer.
CGridRow* CMemoryGrid::AddRow(std::unique_ptr<CGridRow> row, bool /*redraw*/)
{
    if (!row)
        return nullptr;
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
}

const CGridCell* CMemoryGrid::Cell(int row, int cell) const
{
    return row >= 0 && row < RowCount() ? Row(row).GetItem(cell) : nullptr;
}

QString CMemoryGrid::Text(int row, int cell) const
{
    const CGridCell* found = Cell(row, cell);
    return found ? found->Text() : QString();
}

std::optional<quint64> CMemoryGrid::HiddenValue(int row, int cell) const
{
    const CGridCell* found = Cell(row, cell);
    return found ? found->HiddenValue() : std::nullopt;
}

int CMemoryGrid::Image(int row, int cell) const
{
    const CGridCell* found = Cell(row, cell);
    return found ? found->Image() : CGridCell::kNoImage;
}

std::optional<GridColor> CMemoryGrid::BackgroundColor(int row, int cell) const
{
    const CGridCell* found = Cell(row, cell);
    return found ? found->BackgroundColor() : std::nullopt;
}
