#pragma once

#include "CFolderTreeTarget.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// One folder's entries as parallel lists: position i of each list describes entry i, in
// the order of their local headers in the file.
class COlmFolderEntry
{
public:
    explicit COlmFolderEntry(TreeItem key) : m_key(key) {}

    void Append(qint64 offset, bool attachment, const QString& entryName, const QString& secondName);
    // Makes room for this many entries in all four lists.
    void Reserve(qsizetype count);
    qsizetype Count() const { return m_offsets.size(); }

    // The offset of the first entry whose name is the attachment URL, compared lower-cased;
    // a URL that ends in ">" also finds the name without it. None when no entry has the name.
    std::optional<qint64> FindEntryByUrl(const QString& url) const;

    TreeItem m_key;
    QList<qint64> m_offsets;          // file offset of each entry's local header
    QList<quint32> m_attachmentFlags; // 1 for an attachment file
    QStringList m_entryNames;         // attachments: the whole lower-cased entry path; else empty
    QStringList m_secondNames;        // always empty texts

private:
    // First position of each entry name, caught up with the lists whenever they have grown:
    // a folder of real archives holds tens of thousands of attachments.
    mutable QHash<QString, qsizetype> m_namePositions;
    mutable qsizetype m_namesLookedUp = 0;
};
