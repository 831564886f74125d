#pragma once

#include <QtGlobal>

// What WM_PREVIEW_ITEM's lParam points to: the hidden values of the selected row, in the
// order of its cells 6, 9 and 10. The first two are the item's offset and the key of the
// folder that lists it, from which the engine that owns that folder rebuilds the item's
// location; the third is never filled.
struct CPreviewItemRecord
{
    quint64 m_offset = 0;
    quint64 m_folderKey = 0;
    quint64 m_reserved = 0;
};
