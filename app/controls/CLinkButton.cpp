/*
 * A flat push button painted as link text. It is underlined while the mouse is over it or it has
 * focus, turns the visited-link colour under the mouse, and when clicked opens its address through
 * CShell.
 */
#include "CLinkButton.h"

#include "CShell.h"

#include <QPainter>

CLinkButton::CLinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &CLinkButton::OpenUrl);
}

void CLinkButton::SetUrl(const QString& url)
{
    m_strUrl = url;
}

QSize CLinkButton::sizeHint() const
{
    // The size hint is the size of the text, with mnemonic markers taken into account, plus 4
    // pixels each way.
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(4, 4);
}

void CLinkButton::paintEvent(QPaintEvent* /*event*/)
{
    m_lastPaintRect = rect();
    QPainter painter(this);
    QFont linkFont = font();
    linkFont.setUnderline(m_bHover || hasFocus());
    painter.setFont(linkFont);
    // Under the mouse the text uses the visited-link colour; otherwise it uses the link colour.
    painter.setPen(palette().color(m_bHover ? QPalette::LinkVisited : QPalette::Link));
    painter.drawText(m_lastPaintRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

void CLinkButton::enterEvent(QEnterEvent* event)
{
    m_bHover = true;
    update();
    QPushButton::enterEvent(event);
}

void CLinkButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CLinkButton::OpenUrl()
{
    // With no address set, a click does nothing.
    if (!m_strUrl.isEmpty())
        CShell::Open(m_strUrl);
}
