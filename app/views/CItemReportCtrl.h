#pragma once

#include "CItemGridModel.h"

#include <QTableView>

class CFilterHeader;
class CItemFilterProxy;

// A report grid: the engine's rows through a filter proxy in a table of uniform rows, with
// the column table's widths (width 0 hides a column, locked columns keep their width) and
// an optional filter bar under the header. A filter pass is no choice of a row: the current
// row stays while it passes, and no other row takes the place of one that is hidden.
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
    // Rows the filter lets through, of those shown.
    int FilteredRowCount() const;
    // Gives the rows the keyboard, unless the user is typing in the filter bar.
    void FocusRows();
    // Rows that take no clicks or keys while an item opens; the filter bar stays usable.
    void SetRowsEnabled(bool enabled);

Q_SIGNALS:
    // The current line changed to another row (null when none is current).
    void RowChanged(CGridRow* row);
    // A filter text was applied to the rows.
    void FilterApplied();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyColumns();
    void ApplyFilter(int column, const QString& text);
    bool IsFilterFocused() const;

    CItemGridModel* m_pModel;
    CItemFilterProxy* m_pProxy;
    CFilterHeader* m_pHeader;
    bool m_bFiltering = false;
    bool m_bRowsEnabled = true;
};
