#pragma once

#include <QStyledItemDelegate>

// Paints a contact card: a card face (a lighter one when selected), the "FILE UNDER" name as
// its bold title and the whole card text below it.
class CContactCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kCardWidth = 259;
    static constexpr int kCardHeight = 175;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The name after "FILE UNDER : " up to the end of its line; empty without one.
    static QString GetFileUnderTitle(const QString& text);
    // Draws the card into the cell rectangle, anchored at its bottom-right corner.
    static void DrawCard(QPainter& painter, const QRect& cell, const QString& text, bool selected,
                         const QFont& regular);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
