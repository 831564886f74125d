#pragma once

#include "CFolderTreeTarget.h"

#include <QList>
#include <QStringList>

// One folder's entries as parallel lists: position i of each list describes entry i, in
// the order of their local headers in the file.
class COlmFolderEntry
{
public:
    explicit COlmFolderEntry(TreeItem key) : m_key(key) {}

    void Append(qint64 offset, bool attachment, const QString& entryName, const QString& secondName);
    qsizetype Count() const { return m_offsets.size(); }

    TreeItem m_key;
    QList<qint64> m_offsets;          // file offset of each entry's local header
    QList<quint32> m_attachmentFlags; // 1 for an attachment file
    QStringList m_entryNames;         // attachments: the whole lower-cased entry path; else empty
    QStringList m_secondNames;        // always empty texts
};
