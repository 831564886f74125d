#pragma once

#include "CGridRow.h"
#include "ItemType.h"

// The cells of a listing row by index. The message list and the Find result grid put
// different headers over the same cells; a grid with fewer columns leaves the cells it
// lacks unwritten.
enum ItemGridCell : int
{
    kCellImportance = 0,
    kCellIcon = 1,
    kCellAttachment = 2,
    kCellFrom = 3,
    kCellSubject = 4,
    kCellMessageId = 5, // mail: the received text, in searches only
    kCellOffset = 6,    // hidden: the item's offset
    kCellDateTime = 7,
    kCellLostDeleted = 8, // hidden: the "Stat" of the list report
    kCellFolderKey = 9,   // hidden: the key of the folder that lists the item
    kCellSpare = 10,      // hidden: never filled
    kCellFolderName = 11,
    kCellArchivePath = 12, // searches only
};

// Images of the row image list that the engine picks; the list holds one image per item type.
enum ItemGridImage : int
{
    kImageUnread = kItemTypeOther,
    kImageRead = kItemTypeReadMail,
    kImageHighImportance = kItemTypeHighPriority,
    kImageLowImportance = kItemTypeLowPriority,
    kImageAttachment = kItemTypeWithAttachment,
};

// The background of unread mail and of calendar, task and note rows.
constexpr GridColor kShadedCellColor = GridRgb(245, 245, 245);

void SetCellText(CGridRow& row, int cell, const QString& text);
void SetCellImage(CGridRow& row, int cell, int image);
void SetCellHiddenValue(CGridRow& row, int cell, quint64 value);
// Shades the cells from Icon to Date/Time.
void ShadeItemCells(CGridRow& row);
