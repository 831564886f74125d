#pragma once

#include <QWidget>

class QLabel;

// The lower left pane, host of the navigator that lists folders of one kind.
class CQuensoOtherItemView : public QWidget
{
    Q_OBJECT

public:
    explicit CQuensoOtherItemView(QWidget* parent = nullptr);

private:
    QLabel* m_wndEmpty;
};
