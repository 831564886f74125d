#pragma once

#include <QPixmap>
#include <QWidget>

// The splash picture, a child window at the frame's top-left corner.
class CSplashDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CSplashDlg(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};
