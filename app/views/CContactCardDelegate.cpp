/*
 * Paints contact cards and measures how tall they must be. CardLines turns a card text into the
 * lines shown, keeping a section or part header only when a value follows it; CardHeight measures
 * those lines word-wrapped at the cell width, and DrawCard paints the face, the bold title from
 * GetFileUnderTitle and the same lines clipped to the text area. paint hands each non-empty cell
 * to DrawCard with the view's font, so measured and drawn text agree.
 */
#include "CContactCardDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include <climits>

namespace {

const QString kFileUnder = QStringLiteral("FILE UNDER");
// "FILE UNDER" and the three characters of " : ".
constexpr int kTitleSkip = 13;
// A line with a value: its label, " : " and the value.
const QString kValueSeparator = QStringLiteral(" : ");

// The section headers of a card text, and whether each begins a section or a part of one.
struct CardHeader
{
    const char* text;
    bool part;
};
// The two part headers ("WORK :", "HOME :") sit inside the section before them; the other five
// each start a section.
constexpr CardHeader kCardHeaders[] = {
    {"PHONE DETAILS:", false}, {"INTERNET DETAILS:", false}, {"ADDRESS(s) DETAILS:", false}, {"WORK :", true},
    {"HOME :", true},          {"PERSONAL DETAILS:", false}, {"CUSTOMDATA DETAILS:", false}};

const CardHeader* HeaderOf(const QString& line)
{
    for (const CardHeader& header : kCardHeaders) {
        if (line == QLatin1String(header.text))
            return &header;
    }
    return nullptr;
}

void DrawCardFace(QPainter& painter, const QRect& card, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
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
    // Angles are in sixteenths of a degree, so 0 to 180*16 is the upper half of the circle, drawn
    // as shoulders under the head above.
    painter.drawChord(QRect(portrait.left() + 3, portrait.top() + 20, 22, 22), 0, 180 * 16);
    painter.restore();
}

QRect TextRect(const QRect& cell)
{
    // A QRect built from two corners includes both, so the text area ends kTextRightMargin pixels
    // left of the cell's last column and kTextBottomMargin above its last row.
    return QRect(QPoint(cell.left() + CContactCardDelegate::kTextLeft, cell.top() + CContactCardDelegate::kTextTop),
                 QPoint(cell.right() - CContactCardDelegate::kTextRightMargin,
                        cell.bottom() - CContactCardDelegate::kTextBottomMargin));
}

} // namespace

QString CContactCardDelegate::GetFileUnderTitle(const QString& text)
{
    // For "FILE UNDER : Smith, Ann\r\nPHONE..." the match is at 0, start is 13, the line ends at
    // the '\n', the '\r' is dropped and the title is "Smith, Ann"; the three characters after
    // "FILE UNDER" are skipped whatever they are.
    const qsizetype match = text.indexOf(kFileUnder);
    if (match < 0)
        return {};
    // A text that ends or breaks its line inside " : " has no name to show.
    const qsizetype start = qMin(match + kTitleSkip, text.size());
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), match);
    // For "FILE UNDER\nAnn" the break at 10 comes before start 13, so nothing is shown rather than
    // text from the next line.
    if (lineEnd >= 0 && lineEnd < start)
        return {};
    qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return text.mid(start, end - start);
}

QStringList CContactCardDelegate::CardLines(const QString& text)
{
    QStringList shown;
    QStringList headers; // waiting for a value below them
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // Trace: "Ann Smith", "PHONE DETAILS:", "ADDRESS(s) DETAILS:", "WORK :", "HOME :", "Street : 1
    // Main" shows "Ann Smith", "ADDRESS(s) DETAILS:", "HOME :", "Street : 1 Main": the address
    // section drops the phone header, HOME replaces WORK, and the value releases both waiting
    // headers.
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (const CardHeader* header = HeaderOf(line)) {
            // A part replaces the part before it; a section replaces everything waiting.
            if (header->part && !headers.isEmpty() && HeaderOf(headers.constLast())->part)
                headers.removeLast();
            if (!header->part)
                headers.clear();
            headers.append(line);
            continue;
        }
        // The name heads the card; every other line is a value, or the next line of one.
        if (!shown.isEmpty() || line.contains(kValueSeparator)) {
            // Headers met before a first line without " : " keep waiting and are shown after that
            // line, once a later line arrives.
            shown += headers;
            headers.clear();
        }
        shown.append(line);
    }
    return shown;
}

int CContactCardDelegate::CardHeight(const QString& text, int cellWidth, const QFont& regular)
{
    // Kept at least 1 so a cell narrower than the margins can still be measured; a 260-pixel
    // column gives 195 pixels of text.
    const int width = qMax(1, cellWidth - kTextLeft - kTextRightMargin);
    const QRect needed =
        QFontMetrics(regular).boundingRect(QRect(0, 0, width, INT_MAX), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                           CardLines(text).join(QLatin1Char('\n')));
    return qMax(kCardHeight, kTextTop + needed.height() + kTextBottomMargin + 2);
}

void CContactCardDelegate::DrawCard(QPainter& painter, const QRect& cell, const QString& text, bool selected,
                                    const QFont& regular)
{
    // Anchored at the right edge: in a 260-pixel cell the 259-wide card starts one pixel in from
    // the left.
    const QRect card(cell.right() + 1 - kCardWidth, cell.top(), kCardWidth, cell.height());
    DrawCardFace(painter, card, selected);

    painter.save();
    painter.setPen(Qt::black);
    QFont bold = regular;
    bold.setBold(true);
    painter.setFont(bold);
    const QRect titleRect(cell.left() + kTextLeft, cell.top() + kTitleTop, cell.width() - kTextLeft,
                          kTextTop - kTitleTop);
    const QString title = painter.fontMetrics().elidedText(GetFileUnderTitle(text), Qt::ElideRight, titleRect.width());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);

    painter.setFont(regular);
    const QRect textRect = TextRect(cell);
    painter.setClipRect(textRect);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     CardLines(text).join(QLatin1Char('\n')));
    painter.restore();
}

void CContactCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // A cell with no text draws nothing, not even a card face.
    if (text.isEmpty())
        return;
    DrawCard(*painter, option.rect, text, option.state.testFlag(QStyle::State_Selected), option.font);
}
