/*
 * Consumes right-button presses and double-clicks for whatever object the filter watches, and
 * passes every other event to Qt's default handling.
 */
#include "CRightButtonFilter.h"

#include <QMouseEvent>

bool CRightButtonFilter::IsRightButtonClick(const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    return static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
}

bool CRightButtonFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops delivery, so the watched object never sees the click.
    if (IsRightButtonClick(event))
        return true;
    return QObject::eventFilter(watched, event);
}
