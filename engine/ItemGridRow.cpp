/*
 * Writes text, images, hidden values and colours to the cells of a grid row, silently skipping any
 * cell index that the row does not have.
 */
#include "ItemGridRow.h"

void SetCellText(CGridRow& row, int cell, const QString& text)
{
    if (CGridCell* item = row.GetItem(cell))
        item->SetValue(text);
}

void SetCellImage(CGridRow& row, int cell, int image)
{
    if (CGridCell* item = row.GetItem(cell))
        item->SetImage(image);
}

void SetCellHiddenValue(CGridRow& row, int cell, quint64 value)
{
    if (CGridCell* item = row.GetItem(cell))
        item->SetHiddenValue(value);
}

void ShadeItemCells(CGridRow& row)
{
    // Relies on the enum order: Icon through DateTime are cells 1 to 7.
    for (int cell = kCellIcon; cell <= kCellDateTime; ++cell) {
        if (CGridCell* item = row.GetItem(cell))
            item->SetBackgroundColor(kShadedCellColor);
    }
}
