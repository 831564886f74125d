/*
 * Shows up to kMaxBytes bytes as lines of text and scrolls by whole lines. The vertical scroll
 * bar's value is the index of the first line shown, and UpdateScrollBar sets both ranges from the
 * line count, the line height and the width of the first line.
 */
#include "CHexView.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

CHexView::CHexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void CHexView::SetData(const QByteArray& bytes)
{
    // Any bytes past kMaxBytes are dropped, and the view goes back to the top.
    m_data = bytes.left(kMaxBytes);
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    viewport()->update();
}

qsizetype CHexView::LineCount() const
{
    // The count rounds up, so 17 bytes make 2 lines and no bytes make 0.
    return (m_data.size() + kBytesPerLine - 1) / kBytesPerLine;
}

QString CHexView::LineText(qsizetype line) const
{
    const qsizetype start = line * kBytesPerLine;
    if (line < 0 || start >= m_data.size())
        return QString();
    QString text = QStringLiteral("%1  ").arg(start, 8, 16, QLatin1Char('0')).toUpper();
    QString chars;
    for (int i = 0; i < kBytesPerLine; ++i) {
        if (start + i < m_data.size()) {
            const auto byte = quint8(m_data.at(start + i));
            text += QStringLiteral("%1 ").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
            chars += QLatin1Char((byte >= 0x20 && byte < 0x7F) ? char(byte) : '.');
        } else {
            // Each missing byte is padded with three spaces, so the text of a short last line
            // starts in the same column as on full lines.
            text += QStringLiteral("   ");
        }
    }
    return text + QLatin1Char(' ') + chars;
}

void CHexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().base());
    painter.setPen(palette().text().color());
    const int lineHeight = fontMetrics().height();
    const qsizetype first = verticalScrollBar()->value();
    const int x = 4 - horizontalScrollBar()->value();
    // Line y / lineHeight of the viewport is line first + y / lineHeight of the data; painting
    // stops at the bottom of the viewport or at the last line, whichever comes first.
    for (int y = 0; y < viewport()->height() && first + y / lineHeight < LineCount(); y += lineHeight)
        painter.drawText(x, y + fontMetrics().ascent(), LineText(first + y / lineHeight));
}

void CHexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

void CHexView::UpdateScrollBar()
{
    const int lineHeight = qMax(1, fontMetrics().height());
    const int visible = qMax(1, viewport()->height() / lineHeight);
    // With 100 lines and 20 of them visible, the range is 0 to 80, so the last page ends at the
    // last line.
    verticalScrollBar()->setRange(0, int(qMax<qsizetype>(0, LineCount() - visible)));
    verticalScrollBar()->setPageStep(visible);
    const int width = fontMetrics().horizontalAdvance(LineText(0)) + 8;
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}
