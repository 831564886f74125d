#pragma once

#include "CContactCardItem.h"
#include "CGridTarget.h"

// Contacts as cards on a grid, filling rows from left to right. The owner of the grid
// removes its rows and calls ResetCards before each listing.
class CContactCardGrid
{
public:
    static constexpr int kCardsPerRow = 3;

    explicit CContactCardGrid(CGridTarget& grid) : m_grid(grid) {}

    // Puts a card with the text (and where its contact lies) into the next column; after the
    // last column of a row an empty row is added at once for the next card.
    void AddCard(const QString& text, const ContactCardKeys& keys = {});
    // Forgets the current row and the count, for a grid whose rows were removed.
    void ResetCards();

    CGridTarget& Grid() const { return m_grid; }

    int m_nColumn = 0;                 // column of the next card, 0 to 2
    CGridRow* m_pCurrentRow = nullptr; // the row that takes the next card; owned by the grid
    int m_nCardCount = 0;              // cards added since the last reset

private:
    void StartRow();

    CGridTarget& m_grid;
};
