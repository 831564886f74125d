/*
 * Shows contact cards in a table of kCardsPerRow fixed-width columns backed by a CItemGridModel
 * that the CContactCardGrid member fills. Whenever rows are inserted or cells change, FitRows sets
 * each row to the height of its tallest card. Mouse moves over a cell show that cell's whole text
 * in a title tip, and left presses are paired by time into double-clicks that emit CardActivated
 * with the card's keys.
 */
#include "CContactCardView.h"

#include "CContactCardDelegate.h"
#include "CGridRow.h"
#include "CTitleTip.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

QList<GridColumn> CardColumns()
{
    QList<GridColumn> columns;
    for (int column = 0; column < CContactCardGrid::kCardsPerRow; ++column)
        columns.append({QString(), CContactCardView::kColumnWidth, -1, true});
    return columns;
}

} // namespace

CContactCardView::CContactCardView(QWidget* parent)
    : QTableView(parent), m_pModel(new CItemGridModel(CardColumns(), this)), m_cards(*m_pModel),
      m_pTitleTip(new CTitleTip())
{
    setModel(m_pModel);
    setItemDelegate(new CContactCardDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    m_pTitleTip->Create(this);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
    connect(m_pModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                FitRows(topLeft.row(), bottomRight.row());
            });
    // The clock must run before the first press, since OnLeftPress reads its elapsed time.
    m_clock.start();
}

// A double-click is told by the two presses itself: the first press of a double-click over a
// title tip reaches the card from the tip, and the window system does not pair it with the second.
void CContactCardView::OnLeftPress(const QModelIndex& index)
{
    const qint64 now = m_clock.elapsed();
    const qint64 interval = QApplication::doubleClickInterval();
    // With a 400 ms interval, a press at 1000 ms on a card is stored, a second press on the same
    // card at 1250 ms emits CardActivated, and a further press at 1500 ms is dropped as part of
    // that double-click.
    if (m_nActivatedAt >= 0 && now - m_nActivatedAt <= interval)
        return; // the rest of the double-click that was taken
    if (m_nPressAt >= 0 && now - m_nPressAt <= interval && index == m_pressIndex) {
        m_nActivatedAt = now;
        // Cleared so a third quick press cannot pair with the second one.
        m_nPressAt = -1;
        if (const CContactCardItem* card = CardAt(index))
            Q_EMIT CardActivated(card->Keys());
        return;
    }
    m_nPressAt = now;
    m_pressIndex = index;
}

const CContactCardItem* CContactCardView::CardAt(const QModelIndex& index) const
{
    const CGridRow* row = index.isValid() ? m_pModel->RowAt(index.row()) : nullptr;
    // Null for an invalid index, a missing row, or an item that is not a contact card.
    return row != nullptr ? dynamic_cast<const CContactCardItem*>(row->GetItem(index.column())) : nullptr;
}

void CContactCardView::FitRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Each row is as tall as its tallest card and never less than kRowHeight, measured at the
        // column's current width and the view's font.
        int height = kRowHeight;
        for (int column = 0; column < m_pModel->columnCount(); ++column) {
            const QString text = m_pModel->index(row, column).data(Qt::DisplayRole).toString();
            if (!text.isEmpty())
                height = qMax(height, CContactCardDelegate::CardHeight(text, columnWidth(column), font()));
        }
        setRowHeight(row, height);
    }
}

CContactCardView::~CContactCardView()
{
    delete m_pTitleTip;
}

void CContactCardView::RemoveAllCards()
{
    // The tip is hidden first, since its text belongs to cards about to be removed.
    m_pTitleTip->Hide();
    m_pModel->RemoveAllRows();
    m_cards.ResetCards();
}

void CContactCardView::ShowTitleTip(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    if (text.isEmpty())
        return;
    // Hidden and shown again on every move over a card, so the tip follows the cell under the
    // mouse.
    m_pTitleTip->Hide();
    // The tip's rectangle is in this view's coordinates.
    const QRect cell = visualRect(index).translated(viewport()->pos());
    m_pTitleTip->Show(cell, text, kTipOffset);
}

bool CContactCardView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        ShowTitleTip(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool handled = QTableView::viewportEvent(event);
    // A native double-click arrives as a press followed by MouseButtonDblClick; both count as
    // presses, so OnLeftPress sees each of them.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnLeftPress(indexAt(mouse->position().toPoint()));
    }
    return handled;
}
