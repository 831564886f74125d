/*
 * Builds the lower left pane, which for now shows only a centred "No item to display" label
 * filling the whole widget.
 */
#include "CQuensoOtherItemView.h"

#include "ControlId.h"

#include <QLabel>
#include <QVBoxLayout>

CQuensoOtherItemView::CQuensoOtherItemView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
    m_wndEmpty = new QLabel(QStringLiteral("No item to display"), this);
    m_wndEmpty->setObjectName(QStringLiteral("m_wndEmpty"));
    SetControlId(m_wndEmpty, 1089);
    m_wndEmpty->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    // With zero margins the label covers the whole pane, so the centred text stays in the middle
    // of it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndEmpty);
}
