/*
 * Hosts a folder navigator pane; resizeEvent stretches the navigator over the whole widget.
 */
#include "CQuensoOtherItemView.h"

#include "CFolderNavigatorPane.h"
#include "ControlId.h"
#include "ControlIds.h"

CQuensoOtherItemView::CQuensoOtherItemView(QWidget* parent)
    : QWidget(parent), m_pNavigator(new CFolderNavigatorPane(this))
{
    setMinimumSize(1, 1);
    m_pNavigator->setObjectName(QStringLiteral("m_pNavigator"));
    SetControlId(m_pNavigator, ControlIds::FolderNavigator::kNavigator);
    m_pNavigator->show();
}

void CQuensoOtherItemView::resizeEvent(QResizeEvent* /*event*/)
{
    // The navigator takes this widget's full rectangle on every resize.
    m_pNavigator->setGeometry(rect());
}
