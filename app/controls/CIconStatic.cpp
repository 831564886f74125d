/*
 * Paints a caption line with bold text on m_crBack. When an icon is set, the text starts after a
 * kIconStrip-wide strip that holds the 16-pixel icon, centred vertically.
 */
#include "CIconStatic.h"

#include <QPainter>

CIconStatic::CIconStatic(QWidget* parent) : QWidget(parent)
{
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void CIconStatic::SetText(const QString& text)
{
    // Nothing is repainted here, unlike in SetIcon.
    m_strText = text;
}

void CIconStatic::SetIcon(const QIcon& icon)
{
    m_hIcon = icon;
    update();
}

void CIconStatic::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QRect area = rect();
    if (!m_hIcon.isNull())
        area.setLeft(area.left() + kIconStrip);
    painter.fillRect(area, m_crBack);
    painter.setPen(m_crText);
    // The text is drawn 3 pixels below the top, on a single line.
    painter.drawText(area.adjusted(0, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_strText);
    if (m_hIcon.isNull())
        return;
    const QRect strip(0, 0, kIconStrip, height());
    painter.fillRect(strip, m_crBack);
    // If the widget is shorter than 16 pixels, the icon is drawn at the top instead.
    const int iconTop = qMax(0, (height() - 16) / 2);
    m_hIcon.paint(&painter, QRect(2, iconTop, 16, 16));
}
