#pragma once

#include "CItemGridModel.h"

#include <QTableView>

class CFilterHeader;
class CItemFilterProxy;

// A report grid: the engine's rows through a filter proxy in a table of uniform rows, with
// the column table's widths (width 0 hides a column, locked columns keep their width) and
// an optional filter bar under the header.
class CItemReportCtrl : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 20;

    explicit CItemReportCtrl(const QList<GridColumn>& columns, QWidget* parent = nullptr);

    CItemGridModel* Model() const { return m_pModel; }
    CItemFilterProxy* Proxy() const { return m_pProxy; }
    CFilterHeader* FilterHeader() const { return m_pHeader; }

    void EnableFilterBar(const QString& prompt, const QList<int>& columns = {});
    // The grid row of the current line, or null.
    CGridRow* GetCurRow() const;
    // The grid row shown at a line of the table, or null.
    CGridRow* RowAtLine(int line) const;
    // Makes the first shown line current; false when the grid shows none.
    bool SelectFirstRow();
    // Makes the shown line current, as a click does; false when there is no such line.
    bool SetCurSel(int line);
    // Removes every row; the filter texts stay for the next listing.
    void RemoveAll();

Q_SIGNALS:
    // The current line changed to another row (null when none is current).
    void RowChanged(CGridRow* row);

private:
    void ApplyColumns();

    CItemGridModel* m_pModel;
    CItemFilterProxy* m_pProxy;
    CFilterHeader* m_pHeader;
};
