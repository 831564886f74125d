#pragma once

#include <QWidget>

// A view of the property view's family with nothing of its own to show.
class CDravikAttachmentView : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
};
