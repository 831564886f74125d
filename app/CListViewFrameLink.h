#pragma once

#include <QString>

// What the message list asks of the window that owns it, besides the window messages it
// sends there: the header of the item about to be previewed, and the planner's state.
class CListViewFrameLink
{
public:
    virtual ~CListViewFrameLink() = default;

    // key2 is the second key of the row's item: an event's UUID (empty for other rows).
    virtual void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                                   const QString& key2) = 0;
    // The user showed or hid the planner; the owner hands the state back on the next listing.
    virtual void SetShowPlanner(unsigned char show) = 0;
};
