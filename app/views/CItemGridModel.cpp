/*
 * Holds every row taken in m_rows but tells views only about the first m_nShownRows. AddRow either
 * shows the pending rows at once when their count reaches m_nBatchRows or starts a timer, and
 * timerEvent shows them when it fires. ShowPendingRows announces the whole pending range in a
 * single insertion. data and ReplaceRowItem ignore rows not yet shown, and RemoveAllRows drops
 * everything with one reset.
 */
#include "CItemGridModel.h"

#include "ShownText.h"

#include <QColor>
#include <QTimerEvent>

CItemGridModel::CItemGridModel(QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

CItemGridModel::~CItemGridModel() = default;

CGridRow* CItemGridModel::AddRow(std::unique_ptr<CGridRow> row, bool /*redraw*/)
{
    if (!row)
        return nullptr;
    m_rows.push_back(std::move(row));
    // With a batch of 2000 and none shown, the 2000th row shows the batch at once. The timer
    // starts only when it is idle, so the delay counts from the first pending row, not the latest
    // one.
    if (GetRowCount() - m_nShownRows >= m_nBatchRows)
        ShowPendingRows();
    else if (!m_batchTimer.isActive())
        m_batchTimer.start(kBatchDelayMs, this);
    return m_rows.back().get();
}

void CItemGridModel::ReplaceRowItem(CGridRow& row, int index, std::unique_ptr<CGridCell> cell, bool /*redraw*/)
{
    row.ReplaceItem(index, std::move(cell));
    const int position = RowOf(&row);
    // A row not yet shown needs no notice; it appears with its new cell when it is inserted.
    if (position >= 0 && position < m_nShownRows)
        Q_EMIT dataChanged(this->index(position, index), this->index(position, index));
}

void CItemGridModel::ShowPendingRows()
{
    // The timer is stopped even when nothing is pending, so a tick already scheduled finds no
    // work.
    m_batchTimer.stop();
    if (m_nShownRows == GetRowCount())
        return;
    // For example, with 3 rows shown and 10 taken, rows 3 to 9 are announced together.
    beginInsertRows({}, m_nShownRows, GetRowCount() - 1);
    m_nShownRows = GetRowCount();
    endInsertRows();
}

void CItemGridModel::RemoveAllRows()
{
    m_batchTimer.stop();
    // A reset instead of a removal makes views drop every row at once. The cell pointers handed
    // out through kCellRole are no longer valid after it.
    beginResetModel();
    m_rows.clear();
    m_nShownRows = 0;
    endResetModel();
}

CGridRow* CItemGridModel::RowAt(int row) const
{
    // The bounds are all rows taken, shown or not, so callers such as the filter can reach pending
    // rows; data checks m_nShownRows on its own.
    return row >= 0 && row < GetRowCount() ? m_rows[size_t(row)].get() : nullptr;
}

int CItemGridModel::RowOf(const CGridRow* row) const
{
    // Rows that take late changes (cards) are the last ones; search from the end.
    for (int i = GetRowCount() - 1; i >= 0; --i) {
        if (m_rows[size_t(i)].get() == row)
            return i;
    }
    return -1;
}

int CItemGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the shown rows count, and no index has children.
    return parent.isValid() ? 0 : m_nShownRows;
}

int CItemGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : GetColumnCount();
}

QIcon CItemGridModel::RowImage(int image) const
{
    return image >= 0 && image < m_rowImages.size() ? m_rowImages.at(image) : QIcon();
}

QVariant CItemGridModel::data(const QModelIndex& index, int role) const
{
    const CGridRow* row = RowAt(index.row());
    const CGridCell* cell = row != nullptr ? row->GetItem(index.column()) : nullptr;
    if (cell == nullptr || index.row() >= m_nShownRows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The view lays out what it gets on every paint; the cell keeps the whole text.
        return cell->Text().isEmpty() ? QVariant() : QVariant(ShownText(cell->Text()));
    case Qt::DecorationRole:
        // An image index outside the row icons gives an empty icon, not an error.
        return cell->Image() == CGridCell::kNoImage ? QVariant() : QVariant(RowImage(cell->Image()));
    case Qt::BackgroundRole:
        if (const auto color = cell->BackgroundColor())
            return QColor::fromRgba(*color);
        return {};
    case kCellRole:
        return QVariant::fromValue(static_cast<const void*>(cell));
    default:
        return {};
    }
}

QVariant CItemGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and columns out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= GetColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& column = m_columns.at(section);
    // A header image index out of range counts as no image, so the caption shows.
    const bool hasImage = column.headerImage >= 0 && column.headerImage < m_headerImages.size();
    switch (role) {
    case Qt::DisplayRole:
        // A column that shows an image hides its caption.
        return hasImage ? QVariant() : QVariant(column.caption);
    case Qt::ToolTipRole:
        return column.caption;
    case Qt::DecorationRole:
        return hasImage ? QVariant(m_headerImages.at(column.headerImage)) : QVariant();
    default:
        return {};
    }
}

void CItemGridModel::timerEvent(QTimerEvent* event)
{
    // Timers other than the batch timer go to the base class.
    if (event->timerId() == m_batchTimer.timerId())
        ShowPendingRows();
    else
        QAbstractTableModel::timerEvent(event);
}
