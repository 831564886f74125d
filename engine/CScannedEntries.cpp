/*
 * Keeps one compact slot for each position of the scan's offset list, each slot pointing into a
 * table of distinct folders, and hands the slots back in order to the index pass. Add and
 * AddUnknown go through StartAt, which restarts everything when positions stop being consecutive,
 * and then through Append, which writes into fixed-size chunks. FolderOf dedupes folders with a
 * two-entry recent cache and a hash keyed by path, kind and attachment flag. Take must be called
 * in ascending position order, because named slots consume m_entryNames from the front.
 */
#include "CScannedEntries.h"

#include <utility>

namespace {

bool SameFolder(const EntryClassification& a, const EntryClassification& b)
{
    // These are the three fields of a folder's key; the entry name does not count.
    return a.attachment == b.attachment && SameText(a.folderPath, b.folderPath) && SameText(a.kindText, b.kindText);
}

} // namespace

CScannedEntries::CScannedEntries() = default;

CScannedEntries::~CScannedEntries() = default;

void CScannedEntries::Add(qsizetype position, qint64 offset, const EntryClassification& found)
{
    StartAt(position);
    // Only the offset's low 32 bits are kept. An entry that is not indexed stays kNotFiled, and
    // Take then returns an empty classification for it.
    Slot slot{quint32(offset), kNotFiled, 0};
    if (found.indexed) {
        slot.folder = FolderOf(found);
        ++m_folderCounts[size_t(slot.folder)];
        if (!found.entryName.isEmpty()) {
            slot.named = 1;
            m_entryNames.push_back(found.entryName);
        }
    }
    Append(slot);
}

void CScannedEntries::AddUnknown(qsizetype position, qint64 offset)
{
    StartAt(position);
    Append({quint32(offset), kUnknown, 0});
}

// Entries follow the offset list one for one; one that does not starts the list anew.
void CScannedEntries::StartAt(qsizetype position)
{
    // Example: Adds at positions 10, 11 and 12 continue one list; a call at 15, or a repeated 12,
    // clears everything and starts at that position.
    if (m_count > 0 && position == m_firstPosition + m_count)
        return;
    Clear();
    m_firstPosition = position;
}

void CScannedEntries::Append(Slot slot)
{
    // A fresh 16384-slot chunk is added whenever the count fills every existing chunk, at count 0,
    // 16384 and so on.
    if (m_count == qsizetype(m_chunks.size()) * kChunkSlots)
        m_chunks.push_back(std::make_unique<Slot[]>(size_t(kChunkSlots)));
    SlotAt(m_count++) = slot;
}

// The entries of one folder follow each other, messages and attachments taking turns: the last
// two folders are tried first.
qint32 CScannedEntries::FolderOf(const EntryClassification& found)
{
    for (qint32 recent : m_recentFolders) {
        if (recent >= 0 && SameFolder(m_folders[recent], found))
            return recent;
    }
    const QString key = found.folderPath + QLatin1Char('\n') + found.kindText + QLatin1Char('\n') +
                        (found.attachment ? QLatin1Char('1') : QLatin1Char('0'));
    auto known = m_folderPositions.constFind(key);
    if (known == m_folderPositions.constEnd()) {
        EntryClassification folder = found;
        folder.entryName.clear();
        m_folders.append(folder);
        m_folderCounts.push_back(0);
        known = m_folderPositions.insert(key, qint32(m_folders.size() - 1));
    }
    // The newest folder goes first, and the previous newest becomes second.
    m_recentFolders = {known.value(), m_recentFolders[0]};
    return known.value();
}

const EntryClassification* CScannedEntries::Take(qsizetype position, qint64 offset)
{
    static const EntryClassification kNothing;
    const qsizetype i = position - m_firstPosition;
    // A position out of order, repeated, or past the kept slots gets null and consumes nothing.
    if (i != m_nextTaken || i >= m_count)
        return nullptr;
    ++m_nextTaken;
    const Slot slot = SlotAt(i);
    // The name is taken before the offset check, so even a rejected slot keeps the name queue in
    // step with later slots.
    const QString name = slot.named ? std::exchange(m_entryNames.front(), QString()) : QString();
    if (slot.named)
        m_entryNames.pop_front();
    if (slot.offsetLow != quint32(offset) || slot.folder == kUnknown)
        return nullptr;
    if (slot.folder == kNotFiled)
        return &kNothing;
    const EntryClassification& folder = m_folders[slot.folder];
    // The folder's texts are shared, not copied.
    m_taken.indexed = folder.indexed;
    m_taken.folderPath = folder.folderPath;
    m_taken.kindText = folder.kindText;
    m_taken.attachment = folder.attachment;
    m_taken.entryName = name;
    return &m_taken;
}

qsizetype CScannedEntries::CountInFolder(const QString& folderPath)
{
    // The totals are built on the first call and then reused. They sum all folders that share a
    // path, whatever their kind or attachment flag.
    if (m_pathCounts.isEmpty()) {
        for (qsizetype i = 0; i < m_folders.size(); ++i)
            m_pathCounts[m_folders[i].folderPath] += m_folderCounts[size_t(i)];
    }
    return m_pathCounts.value(folderPath);
}

void CScannedEntries::Clear()
{
    m_chunks.clear();
    m_count = 0;
    m_firstPosition = 0;
    m_nextTaken = 0;
    m_entryNames.clear();
    m_folders.clear();
    m_folderCounts.clear();
    m_folderPositions.clear();
    m_recentFolders = {-1, -1};
    m_pathCounts.clear();
}
