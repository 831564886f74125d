#pragma once

#include "CContactCardGrid.h"
#include "CListViewTarget.h"
#include "CMemoryGrid.h"

// A list view held in memory, for tests and benchmarks: a card grid of three columns.
class CMemoryListView : public CListViewTarget
{
public:
    CContactCardGrid* CardGrid() override { return &m_cardGrid; }

    CMemoryGrid m_cards{CContactCardGrid::kCardsPerRow};
    CContactCardGrid m_cardGrid{m_cards};
};
