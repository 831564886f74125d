#include "COlmFolderIndex.h"

void COlmFolderIndex::AddItem(TreeItem key, qint64 offset, bool attachment, const QString& entryName,
                              const QString& secondName)
{
    COlmFolderEntry* entry = Find(key);
    if (!entry) {
        m_entries.push_back(std::make_unique<COlmFolderEntry>(key));
        entry = m_entries.back().get();
        m_byKey.insert(key, entry);
    }
    entry->Append(offset, attachment, entryName, secondName);
}

COlmFolderEntry* COlmFolderIndex::Find(TreeItem key) const
{
    return m_byKey.value(key, nullptr);
}
