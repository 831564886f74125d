#pragma once

#include "CGridTarget.h"

// A grid held in memory, for tests and benchmarks.
class CMemoryGrid : public CGridTarget
{
public:
    explicit CMemoryGrid(int columnCount) : m_columnCount(columnCount) {}

    int GetColumnCount() const override { return m_columnCount; }
    CGridRow* AddRow(std::unique_ptr<CGridRow> row, bool redraw) override;

    int RowCount() const { return int(m_rows.size()); }
    const CGridRow& Row(int index) const { return *m_rows[size_t(index)]; }
    // The shown text, hidden value, image and colour of a cell; empty ones outside the grid.
    QString Text(int row, int cell) const;
    std::optional<quint64> HiddenValue(int row, int cell) const;
    int Image(int row, int cell) const;
    std::optional<GridColor> BackgroundColor(int row, int cell) const;
    void RemoveAllRows() { m_rows.clear(); }

private:
    const CGridCell* Cell(int row, int cell) const;

    int m_columnCount = 0;
    std::vector<std::unique_ptr<CGridRow>> m_rows;
};
