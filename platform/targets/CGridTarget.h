#pragma once

#include "CGridRow.h"

#include <memory>

// A grid as the engine fills it: rows of cells, created, filled and then added. A row
// belongs to the grid once added; a row never added is destroyed by its owner. The
// application implements it over its grid widget (a model over the rows it was given);
// tests and benchmarks use an in-memory grid.
class CGridTarget
{
public:
    virtual ~CGridTarget() = default;

    virtual int GetColumnCount() const = 0;
    // A row of empty cells that is not in the grid yet.
    virtual std::unique_ptr<CGridRow> CreateRow(int cellCount) { return std::make_unique<CGridRow>(cellCount); }
    // Takes the row; the pointer returned stays valid while the row is in the grid.
    virtual CGridRow* AddRow(std::unique_ptr<CGridRow> row, bool redraw) = 0;
    // Replaces a cell of a row already added.
    virtual void ReplaceRowItem(CGridRow& row, int index, std::unique_ptr<CGridCell> cell, bool /*redraw*/)
    {
        row.ReplaceItem(index, std::move(cell));
    }
    // Lays the rows out again after cells changed.
    virtual void AdjustLayout() {}
};
