/*
 * Places cards left to right in grid rows of kCardsPerRow, keeping the open row and the next
 * column between calls.
 */
#include "CContactCardGrid.h"

#include "CContactCardItem.h"

void CContactCardGrid::AddCard(const QString& text, const ContactCardKeys& keys)
{
    ++m_nCardCount;
    // The first card after ResetCards opens a fresh row at column 0.
    if (!m_pCurrentRow) {
        m_nColumn = 0;
        StartRow();
    }
    // With no row the card is only counted.
    if (m_pCurrentRow)
        m_grid.ReplaceRowItem(*m_pCurrentRow, m_nColumn, std::make_unique<CContactCardItem>(text, keys), true);
    m_grid.AdjustLayout();
    // The third card of a row makes the column 3, so it wraps to 0 and the next row is added at
    // once.
    if (++m_nColumn == kCardsPerRow) {
        m_nColumn = 0;
        StartRow();
    }
}

void CContactCardGrid::ResetCards()
{
    m_nColumn = 0;
    m_pCurrentRow = nullptr;
    m_nCardCount = 0;
}

void CContactCardGrid::StartRow()
{
    m_pCurrentRow = m_grid.AddRow(m_grid.CreateRow(m_grid.GetColumnCount()), true);
}
