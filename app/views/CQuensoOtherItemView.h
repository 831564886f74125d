#pragma once

#include <QWidget>

class CFolderNavigatorPane;

// The lower left pane, host of the navigator that lists folders of one kind.
class CQuensoOtherItemView : public QWidget
{
    Q_OBJECT

public:
    explicit CQuensoOtherItemView(QWidget* parent = nullptr);

    CFolderNavigatorPane* m_pNavigator;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
