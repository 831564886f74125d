#pragma once

class CContactCardGrid;

// The message list view as the engine reaches it: the contact step puts its cards on the
// view's card grid.
class CListViewTarget
{
public:
    virtual ~CListViewTarget() = default;
    // Null when the view has no card grid.
    virtual CContactCardGrid* CardGrid() = 0;
};
