/*
 * Builds a report grid that shows the grid model through a filter proxy, with a filter header as
 * its horizontal header. The line numbers callers use are proxy rows, and RowAtLine maps them back
 * to model rows, so the same line can stand for another row after a filter change. Filter texts
 * arrive from the header through ApplyFilter, which sets m_bFiltering so the current-row handler
 * stays quiet while the proxy changes. SetRowsEnabled blocks clicks through the viewport and keys
 * through keyPressEvent.
 */
#include "CItemReportCtrl.h"

#include "CFilterHeader.h"
#include "CItemFilterProxy.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

CItemReportCtrl::CItemReportCtrl(const QList<GridColumn>& columns, QWidget* parent)
    : QTableView(parent), m_pModel(new CItemGridModel(columns, this)), m_pProxy(new CItemFilterProxy(this)),
      m_pHeader(new CFilterHeader(this))
{
    m_pProxy->SetGridModel(m_pModel);
    // The header is installed before setModel, so setModel also hands the proxy to this header.
    setHorizontalHeader(m_pHeader);
    setModel(m_pProxy);

    // Uniform rows and no per-row widgets keep long listings smooth.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setIconSize(QSize(16, 16));
    setProperty("reportGrid", true);
    ApplyColumns();

    // Each horizontal scroll passes its new value to the header's PlaceFilterEdits.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pHeader, &CFilterHeader::PlaceFilterEdits);
    connect(m_pHeader, &CFilterHeader::FilterChanged, this, &CItemReportCtrl::ApplyFilter);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // While a filter pass runs, row changes caused by the proxy or by clearing the current
        // index are not reported as RowChanged.
        if (!m_bFiltering)
            Q_EMIT RowChanged(RowAtLine(current.row()));
    });
}

void CItemReportCtrl::ApplyColumns()
{
    const QList<GridColumn>& columns = m_pModel->Columns();
    m_pHeader->setStretchLastSection(false);
    // A minimum of zero lets narrow widths from the column table apply as given, instead of being
    // raised to the style's minimum.
    m_pHeader->setMinimumSectionSize(0);
    for (int column = 0; column < columns.size(); ++column) {
        const GridColumn& info = columns.at(column);
        m_pHeader->resizeSection(column, info.width);
        m_pHeader->setSectionResizeMode(column, info.locked ? QHeaderView::Fixed : QHeaderView::Interactive);
        setColumnHidden(column, info.width == 0);
    }
}

void CItemReportCtrl::EnableFilterBar(const QString& prompt, const QList<int>& columns)
{
    m_pHeader->EnableFilterBar(prompt, columns);
    // Makes the view recompute its header and viewport geometry after the bar changes.
    updateGeometries();
}

CGridRow* CItemReportCtrl::RowAtLine(int line) const
{
    if (line < 0)
        return nullptr;
    // A line past the proxy's last row gives an invalid index, and so a null row.
    const QModelIndex source = m_pProxy->mapToSource(m_pProxy->index(line, 0));
    return source.isValid() ? m_pModel->RowAt(source.row()) : nullptr;
}

CGridRow* CItemReportCtrl::GetCurRow() const
{
    return RowAtLine(currentIndex().row());
}

bool CItemReportCtrl::SelectFirstRow()
{
    m_pModel->ShowPendingRows();
    return SetCurSel(0);
}

bool CItemReportCtrl::SetCurSel(int line)
{
    m_pModel->ShowPendingRows();
    if (line < 0 || line >= m_pProxy->rowCount())
        return false;
    // columnAt(0) is the column at the viewport's left edge, or -1 when there is none. The current
    // index goes into that column, which need not be column 0 when columns are hidden or scrolled
    // away.
    const int firstShown = columnAt(0) >= 0 ? columnAt(0) : 0;
    setCurrentIndex(m_pProxy->index(line, firstShown));
    return true;
}

void CItemReportCtrl::RemoveAll()
{
    m_pModel->RemoveAllRows();
}

// The view would make the next row current when the current one is filtered out, and that
// row would be previewed, taking the keyboard from the filter box in the middle of a word.
void CItemReportCtrl::ApplyFilter(int column, const QString& text)
{
    const CGridRow* current = GetCurRow();
    m_bFiltering = true;
    m_pProxy->SetColumnFilter(column, text);
    // Only a current row that the filter changed is cleared. A row that still passes stays current
    // and selected.
    if (GetCurRow() != current) {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    m_bFiltering = false;
    Q_EMIT FilterApplied();
}

int CItemReportCtrl::FilteredRowCount() const
{
    return m_pProxy->rowCount();
}

bool CItemReportCtrl::IsFilterFocused() const
{
    // True when the widget with focus is the header or lies inside it, such as a filter edit. With
    // no focus widget it is false.
    return m_pHeader->isAncestorOf(QApplication::focusWidget());
}

void CItemReportCtrl::FocusRows()
{
    if (!IsFilterFocused())
        setFocus();
}

void CItemReportCtrl::SetRowsEnabled(bool enabled)
{
    m_bRowsEnabled = enabled;
    viewport()->setEnabled(enabled);
}

void CItemReportCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!m_bRowsEnabled) {
        // Ignored keys go on to the parent widget, so the grid takes no key while its rows are
        // disabled.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}
