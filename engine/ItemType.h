#pragma once

// The type of a listed item, from its message class: the image of its row in the message list
// (the row image list holds one image per type, in this order), the colour of the preview's
// frame, and which previews show a property text beside the body.
enum ItemType : int
{
    kItemTypeOther = 0, // unread mail, and anything of no type below
    kItemTypeReadMail = 1,
    kItemTypeHighPriority = 2,
    kItemTypeLowPriority = 3,
    kItemTypeFlagged = 4,
    kItemTypeWithAttachment = 5,
    kItemTypeReply = 6,
    kItemTypeForward = 7,
    kItemTypeJournal = 8, // journal activity
    kItemTypeTask = 9,
    kItemTypeAppointment = 10, // appointment or meeting
    kItemTypeContact = 11,     // contact or distribution list
    kItemTypeStickyNote = 12,
    kItemTypeContactFolder = 13, // the contact-folder layout
    kItemTypeCount = 14,
};
