#pragma once

#include <QtGlobal>

// What WM_PREVIEW_ITEM points to: the two hidden values of the selected row (the item's
// offset and its folder's key, from which the owning engine rebuilds the item's location)
// and one spare value that no listing fills.
struct PreviewItemRecord
{
    quint64 m_offset = 0;
    quint64 m_folderKey = 0;
    quint64 m_spare = 0;
};
