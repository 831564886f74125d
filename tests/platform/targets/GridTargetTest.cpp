/*
 * Tests the grid target classes. CGridRow holds a fixed number of owned cells, reachable by index.
 * CMemoryGrid creates rows and takes ownership only of those passed to AddRow. CContactCardGrid,
 * reached through a CMemoryListView, places cards three to a row in the view's m_cards grid.
 */
#include "CContactCardGrid.h"
#include "CContactCardItem.h"
#include "CMemoryGrid.h"
#include "CMemoryListView.h"

#include <gtest/gtest.h>

TEST(GridRow, CellsByIndexHoldATextOrAHiddenValueAndNothingOutsideTheRow)
{
    CGridRow row(3);
    ASSERT_EQ(row.GetItemCount(), 3);
    // Indexes outside 0 to count-1 return null rather than a cell.
    EXPECT_EQ(row.GetItem(-1), nullptr);
    EXPECT_EQ(row.GetItem(3), nullptr);

    CGridCell& cell = *row.GetItem(1);
    EXPECT_EQ(cell.Image(), CGridCell::kNoImage);
    EXPECT_FALSE(cell.BackgroundColor());
    // A cell holds either a hidden value or a text. Setting one clears the other.
    cell.SetHiddenValue(0x1234567890ull);
    EXPECT_TRUE(cell.Text().isEmpty()); // a hidden value displays nothing
    EXPECT_EQ(cell.HiddenValue(), 0x1234567890ull);
    cell.SetValue(QStringLiteral("shown"));
    EXPECT_EQ(cell.Text(), QStringLiteral("shown"));
    EXPECT_FALSE(cell.HiddenValue());
    cell.SetBackgroundColor(GridRgb(245, 245, 245));
    // Red, green and blue of 245 each (F5) are packed below an opaque alpha byte of FF.
    EXPECT_EQ(cell.BackgroundColor(), 0xFFF5F5F5u);

    // Replacement fails for an index outside the row, and it accepts any CGridCell subclass.
    EXPECT_FALSE(row.ReplaceItem(3, std::make_unique<CGridCell>()));
    EXPECT_TRUE(row.ReplaceItem(2, std::make_unique<CContactCardItem>(QStringLiteral("card"))));
    EXPECT_EQ(row.GetItem(2)->Text(), QStringLiteral("card"));
}

TEST(GridTarget, AddedRowsBelongToTheGridAndARowNotAddedIsSimplyDropped)
{
    CMemoryGrid grid(12);
    {
        // The row is destroyed at the end of this scope, never added, and never counted in the
        // grid.
        std::unique_ptr<CGridRow> dropped = grid.CreateRow(grid.GetColumnCount());
        dropped->GetItem(0)->SetValue(QStringLiteral("never added"));
    }
    std::unique_ptr<CGridRow> row = grid.CreateRow(grid.GetColumnCount());
    row->GetItem(4)->SetValue(QStringLiteral("kept"));
    // AddRow takes ownership and returns the stored row. An unused row index reads as empty text.
    const CGridRow* added = grid.AddRow(std::move(row), true);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(&grid.Row(0), added);
    EXPECT_EQ(grid.Text(0, 4), QStringLiteral("kept"));
    EXPECT_EQ(grid.Row(0).GetItemCount(), 12);
    EXPECT_TRUE(grid.Text(1, 4).isEmpty());
}

TEST(ContactCardGrid, CardsFillRowsOfThreeWithAnEmptyRowWaitingAfterEachThird)
{
    CMemoryListView view;
    CContactCardGrid& cards = *view.CardGrid();
    // Cards 1 to 3 fill row 0, and card 4 starts row 1.
    for (int i = 1; i <= 4; ++i)
        cards.AddCard(QStringLiteral("card %1").arg(i));
    ASSERT_EQ(view.m_cards.RowCount(), 2);
    EXPECT_EQ(view.m_cards.Text(0, 2), QStringLiteral("card 3"));
    EXPECT_EQ(view.m_cards.Text(1, 0), QStringLiteral("card 4")); // the fourth starts the second row
    const auto* item = dynamic_cast<const CContactCardItem*>(view.m_cards.Row(1).GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->CardText(), QStringLiteral("card 4"));

    cards.AddCard(QStringLiteral("card 5"));
    cards.AddCard(QStringLiteral("card 6"));
    // Card 6 completes row 1, and an empty row 2 is added at once, with the column index reset to
    // 0.
    ASSERT_EQ(view.m_cards.RowCount(), 3);
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_TRUE(view.m_cards.Text(2, cell).isEmpty());
    EXPECT_EQ(cards.m_nCardCount, 6);
    EXPECT_EQ(cards.m_nColumn, 0);

    // Both calls are needed before reuse: one clears the rows, the other the card and column
    // counts, so one new card yields a single row.
    view.m_cards.RemoveAllRows();
    cards.ResetCards();
    cards.AddCard(QStringLiteral("again"));
    EXPECT_EQ(view.m_cards.RowCount(), 1);
    EXPECT_EQ(cards.m_nCardCount, 1);
}
