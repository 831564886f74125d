#pragma once

#include "CGridCell.h"

#include <memory>
#include <vector>

// One row of a grid: a fixed number of cells addressed by index.
class CGridRow
{
public:
    explicit CGridRow(int cellCount);

    CGridRow(const CGridRow&) = delete;
    CGridRow& operator=(const CGridRow&) = delete;

    int GetItemCount() const { return int(m_cells.size()); }
    // The cell at the index; null outside the row.
    CGridCell* GetItem(int index);
    const CGridCell* GetItem(int index) const;
    // Puts the cell in place of the one at the index. Outside the row the cell is dropped
    // and the result is false.
    bool ReplaceItem(int index, std::unique_ptr<CGridCell> cell);

private:
    std::vector<std::unique_ptr<CGridCell>> m_cells;
};
