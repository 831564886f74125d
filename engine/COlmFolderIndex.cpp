/*
 * Groups entries by folder key. AddItem reuses the folder entry it filled last while the key
 * repeats, and otherwise creates or looks one up through AddFolder and Find.
 */
#include "COlmFolderIndex.h"

void COlmFolderIndex::AddItem(TreeItem key, qint64 offset, bool attachment, const QString& entryName,
                              const QString& secondName)
{
    // Entries come folder by folder: the folder of the last one is tried first.
    if (!m_lastUsed || m_lastUsed->m_key != key) {
        AddFolder(key, 0);
        m_lastUsed = Find(key);
    }
    m_lastUsed->Append(offset, attachment, entryName, secondName);
}

void COlmFolderIndex::AddFolder(TreeItem key, qsizetype expectedEntries)
{
    if (Find(key))
        return;
    // Entries live on the heap behind unique pointers, so the pointers in m_byKey and m_lastUsed
    // stay valid when the vector grows.
    m_entries.push_back(std::make_unique<COlmFolderEntry>(key));
    COlmFolderEntry* entry = m_entries.back().get();
    m_byKey.insert(key, entry);
    if (expectedEntries > 0)
        entry->Reserve(expectedEntries);
}

COlmFolderEntry* COlmFolderIndex::Find(TreeItem key) const
{
    return m_byKey.value(key, nullptr);
}
