#pragma once

#include <QtGlobal>

class COlmFolderEntry;

// Where one item lies: the file offset of its local header (in the kit ZIP path, its entry
// index) and the folder entry that lists it. A grid row keeps it in two hidden cells, the
// offset and the folder's key, from which the engine that owns the folder rebuilds it
// (COlmEngine::ItemLocationOfValues).
class COlmItemLocation
{
public:
    qint64 m_offset = 0;
    COlmFolderEntry* m_pFolderEntry = nullptr; // owned by the engine's folder index
};
