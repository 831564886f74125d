#pragma once

#include "EntryClassification.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <vector>

// Where the signature scan found each local header's entry filed, kept beside the scan's offset
// list so that the index pass files the entries without reading every header of the archive
// a second time. Each distinct folder is kept once and each header in eight bytes; only
// attachments keep a name of their own. A header whose name the scan did not see whole has
// nothing here, and the index pass reads it from the file.
class CScannedEntries
{
public:
    CScannedEntries();
    ~CScannedEntries();

    // The entry of the header at the offset, which is at the position of the offset list.
    void Add(qsizetype position, qint64 offset, const EntryClassification& found);
    // A header whose name was not seen whole.
    void AddUnknown(qsizetype position, qint64 offset);

    // What was kept for the header at the position of the offset list, when it was kept for that
    // offset; null otherwise. Positions are taken in order, each once: an attachment's name is
    // handed over. Valid until the next call.
    const EntryClassification* Take(qsizetype position, qint64 offset);

    // How many of the kept entries are filed in the folder with the path.
    qsizetype CountInFolder(const QString& folderPath);

    // What was kept is only needed until the index pass has run.
    void Clear();

private:
    static constexpr qint32 kUnknown = -1;
    static constexpr qint32 kNotFiled = -2;
    static constexpr qsizetype kChunkSlots = 16384;

    struct Slot
    {
        quint32 offsetLow;  // the offset's low 32 bits, to tell a list that changed meanwhile
        qint32 folder : 31; // in m_folders, or kUnknown, kNotFiled
        quint32 named : 1;  // the next of m_entryNames is this entry's
    };

    void StartAt(qsizetype position);
    void Append(Slot slot);
    qint32 FolderOf(const EntryClassification& found);
    Slot& SlotAt(qsizetype i) { return m_chunks[size_t(i / kChunkSlots)][size_t(i % kChunkSlots)]; }

    // Chunks instead of one growing block: a long list is never copied as it grows.
    std::vector<std::unique_ptr<Slot[]>> m_chunks;
    qsizetype m_count = 0;
    qsizetype m_firstPosition = 0; // the position of the offset list that the first slot stands for
    qsizetype m_nextTaken = 0;
    std::deque<QString> m_entryNames;

    QList<EntryClassification> m_folders;     // without entry names
    std::vector<qsizetype> m_folderCounts;    // entries kept for each of m_folders
    QHash<QString, qint32> m_folderPositions; // by folder path, kind text and attachment flag
    std::array<qint32, 2> m_recentFolders = {-1, -1};
    QHash<QString, qsizetype> m_pathCounts; // made when first asked
    EntryClassification m_taken;
};
