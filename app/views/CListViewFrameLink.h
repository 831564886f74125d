#pragma once

#include <QString>

struct PreviewItemRecord;

// What the message list asks of the window that owns it, besides the window messages it
// sends there: the header of the item about to be previewed, the planner's state, and the
// properties of an item.
class CListViewFrameLink
{
public:
    virtual ~CListViewFrameLink() = default;

    // key2 is the second key of the row's item: an event's UUID (empty for other rows).
    virtual void ShowPreviewHeader(const QString& sender, const QString& subject, int itemType, const QString& date,
                                   const QString& key2) = 0;
    // A contact card is about to be previewed: the preview row shows again where the address book
    // had hidden it.
    virtual void ShowPreviewPane() = 0;
    // The user showed or hid the planner; the owner hands the state back on the next listing.
    virtual void SetShowPlanner(unsigned char show) = 0;
    // The user asked for the properties of a row's item: where it lies, a title for them and the
    // keys by which its preview finds it (the row's date text and second key).
    virtual void ShowItemProperties(const PreviewItemRecord& record, const QString& title, const QString& key,
                                    const QString& key2) = 0;
};
