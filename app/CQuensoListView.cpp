#include "CQuensoListView.h"

#include "CIconStatic.h"
#include "ControlId.h"

#include <QHeaderView>
#include <QTableWidget>

CQuensoListView::CQuensoListView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
    m_wndCaption = new CIconStatic(this);
    m_wndCaption->setObjectName(QStringLiteral("m_wndCaption"));
    SetControlId(m_wndCaption, 1030);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    SetControlId(m_grid, 400);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void CQuensoListView::resizeEvent(QResizeEvent* /*event*/)
{
    m_wndCaption->setGeometry(0, 0, width(), kCaptionHeight);
    m_grid->setGeometry(0, kCaptionHeight, width(), qMax(0, height() - kCaptionHeight));
}
