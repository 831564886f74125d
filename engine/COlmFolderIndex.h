#pragma once

#include "COlmFolderEntry.h"

#include <QHash>

#include <memory>
#include <vector>

// One COlmFolderEntry per folder key, in order of first appearance; owns its entries.
class COlmFolderIndex
{
public:
    // Files an entry under the key, creating the key's folder entry the first time.
    void AddItem(TreeItem key, qint64 offset, bool attachment, const QString& entryName, const QString& secondName);
    // Creates the key's folder entry with room for this many entries, unless the index holds it.
    void AddFolder(TreeItem key, qsizetype expectedEntries);
    // The first folder entry with the key; null when none.
    COlmFolderEntry* Find(TreeItem key) const;

    qsizetype Count() const { return qsizetype(m_entries.size()); }
    COlmFolderEntry& At(qsizetype i) const { return *m_entries[size_t(i)]; }

private:
    std::vector<std::unique_ptr<COlmFolderEntry>> m_entries;
    QHash<TreeItem, COlmFolderEntry*> m_byKey;
    COlmFolderEntry* m_lastUsed = nullptr;
};
