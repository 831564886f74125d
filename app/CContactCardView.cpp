/*
 * A table view that lays out contact cards in fixed-size cells, kCardsPerRow to a row, painted by
 * CContactCardDelegate over a CItemGridModel. m_cards is a card grid built on that same model.
 * Mouse moves over the viewport show the hovered cell's full text in a title tip. RemoveAllCards
 * hides the tip before it empties the model and resets the card count.
 */
#include "CContactCardView.h"

#include "CContactCardDelegate.h"
#include "CTitleTip.h"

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
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    m_pTitleTip->Create(this);
}

CContactCardView::~CContactCardView()
{
    // The tip is constructed with no parent, so the view deletes it itself.
    delete m_pTitleTip;
}

void CContactCardView::RemoveAllCards()
{
    m_pTitleTip->Hide();
    m_pModel->RemoveAllRows();
    m_cards.ResetCards();
}

void CContactCardView::ShowTitleTip(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    // Points outside a cell, or over an empty cell, leave any tip that is already shown as it is.
    if (text.isEmpty())
        return;
    m_pTitleTip->Hide();
    // The tip's rectangle is in this view's coordinates.
    const QRect cell = visualRect(index).translated(viewport()->pos());
    m_pTitleTip->Show(cell, text, kTipOffset);
}

bool CContactCardView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        ShowTitleTip(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QTableView::viewportEvent(event);
}
