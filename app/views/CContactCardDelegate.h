#pragma once

#include <QStyledItemDelegate>

// Paints a contact card: a card face (a lighter one when selected), the "FILE UNDER" name as
// its bold title and the card's lines below it, all of them: the view makes each row of cards
// as high as its longest card needs.
class CContactCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kCardWidth = 259;
    static constexpr int kCardHeight = 175;
    // Where the lines start within the card, and the margins they keep.
    static constexpr int kTitleTop = 30;
    static constexpr int kTextLeft = 50;
    static constexpr int kTextTop = 60;
    static constexpr int kTextRightMargin = 15;
    static constexpr int kTextBottomMargin = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The name after "FILE UNDER : " up to the end of its line; empty without one.
    static QString GetFileUnderTitle(const QString& text);
    // What a card shows of its text: every line with a value, each under the header of its
    // section; blank lines and headers of sections without values are left out.
    static QStringList CardLines(const QString& text);
    // The height a card of the cell width needs to show every line, at least kCardHeight.
    static int CardHeight(const QString& text, int cellWidth, const QFont& regular);
    // Draws the card into the cell rectangle, anchored at its bottom-right corner.
    static void DrawCard(QPainter& painter, const QRect& cell, const QString& text, bool selected,
                         const QFont& regular);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
