#pragma once

#include <QObject>

// An application-wide event filter that swallows right-button presses and double-clicks.
class CRightButtonFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static bool IsRightButtonClick(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
