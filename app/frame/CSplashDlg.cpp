#include "CSplashDlg.h"

#include <QPainter>

CSplashDlg::CSplashDlg(QWidget* parent) : QWidget(parent), m_picture(QStringLiteral(":/images/splash.svg"))
{
    // Only the picture paints: no background is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(m_picture.size());
}

void CSplashDlg::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
