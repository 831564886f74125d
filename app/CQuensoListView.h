#pragma once

#include <QWidget>

class CIconStatic;
class QTableWidget;

// The upper right pane: the items of the folder listed last.
class CQuensoListView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 21;

    explicit CQuensoListView(QWidget* parent = nullptr);

    QTableWidget* Grid() const { return m_grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CIconStatic* m_wndCaption;
    QTableWidget* m_grid;
};
