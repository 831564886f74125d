/*
 * Paints contact cards for an item view. paint reads the cell's display text, skips empty cells
 * and passes the rest to DrawCard. DrawCard draws a rounded card face with a portrait frame, then
 * a bold title that GetFileUnderTitle cuts from the text's FILE UNDER line. Below the title it
 * draws the text body, elided and clipped to the card. DrawCard and GetFileUnderTitle are static,
 * so other code can draw a card without a delegate.
 */
#include "CContactCardDelegate.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString kFileUnder = QStringLiteral("FILE UNDER");
// "FILE UNDER" and the three characters of " : ".
constexpr int kTitleSkip = 13;

void DrawCardFace(QPainter& painter, const QRect& card, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset keeps the outline inside the card rectangle. The selected flag picks
    // both the fill and the border colour.
    outline.addRoundedRect(QRectF(card).adjusted(2.5, 2.5, -2.5, -2.5), 8, 8);
    painter.fillPath(outline, selected ? QColor(255, 244, 204) : QColor(250, 251, 253));
    painter.setPen(QPen(selected ? QColor(230, 160, 40) : QColor(160, 172, 190), 1));
    painter.drawPath(outline);
    // The contact's picture frame on the left.
    const QRect portrait(card.left() + 12, card.top() + 30, 28, 34);
    painter.setPen(QColor(160, 172, 190));
    painter.setBrush(QColor(221, 228, 238));
    painter.drawRoundedRect(portrait, 3, 3);
    painter.setBrush(QColor(140, 156, 180));
    painter.drawEllipse(QRect(portrait.left() + 8, portrait.top() + 5, 12, 12));
    // Qt gives arc angles in sixteenths of a degree, so 0 to 180*16 draws the upper half-circle
    // under the head circle.
    painter.drawChord(QRect(portrait.left() + 3, portrait.top() + 20, 22, 22), 0, 180 * 16);
    painter.restore();
}

} // namespace

QString CContactCardDelegate::GetFileUnderTitle(const QString& text)
{
    const qsizetype match = text.indexOf(kFileUnder);
    if (match < 0)
        return {};
    // A text that ends or breaks its line inside " : " has no name to show.
    const qsizetype start = qMin(match + kTitleSkip, text.size());
    // The search starts at the match, so only the line holding FILE UNDER counts. For "FILE
    // UNDER\nSmith" lineEnd is 10, which is below 13, so the result is empty.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), match);
    if (lineEnd >= 0 && lineEnd < start)
        return {};
    qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
    // Drops the carriage return of a CRLF line end so it is not drawn in the title.
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return text.mid(start, end - start);
}

void CContactCardDelegate::DrawCard(QPainter& painter, const QRect& cell, const QString& text, bool selected,
                                    const QFont& regular)
{
    // The card is anchored at the cell's bottom-right corner. A cell at x 0 that is 260 wide has
    // right edge 259, so the 259-wide card starts at x 1.
    const QRect card(cell.right() + 1 - kCardWidth, cell.bottom() - kCardHeight + 1, kCardWidth, kCardHeight);
    DrawCardFace(painter, card, selected);

    painter.save();
    painter.setPen(Qt::black);
    QFont bold = regular;
    bold.setBold(true);
    painter.setFont(bold);
    // Title and body start 50 pixels in, to the right of the portrait, which ends 40 pixels into
    // the card.
    const QRect titleRect(cell.left() + 50, cell.top() + 30, cell.width() - 50, cell.height() - 30);
    const QString title = painter.fontMetrics().elidedText(GetFileUnderTitle(text), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);

    painter.setFont(regular);
    const QRect bodyRect(QPoint(cell.left() + 50, cell.top() + 60), QPoint(cell.right() - 15, cell.bottom() - 10));
    const QFontMetrics metrics(regular);
    // Whole lines that fit, the last one elided when text is left over.
    const int lines = qMax(1, bodyRect.height() / metrics.lineSpacing());
    QString shown;
    int used = 0;
    // Removing carriage returns first means CRLF text splits into clean paragraphs.
    const QStringList paragraphs = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (used == lines)
            break;
        shown += (used > 0 ? QStringLiteral("\n") : QString()) +
                 (used + 1 == lines ? metrics.elidedText(paragraph, Qt::ElideRight, bodyRect.width()) : paragraph);
        ++used;
    }
    painter.setClipRect(bodyRect);
    painter.drawText(bodyRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    painter.restore();
}

void CContactCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    DrawCard(*painter, option.rect, text, option.state.testFlag(QStyle::State_Selected), option.font);
}
