/*
 * Holds one folder's entries in four parallel lists that Append and Reserve keep the same length.
 * FindEntryByUrl finds an entry's offset by attachment URL through a name-to-position hash, which
 * it extends on each call over the entries appended since the call before.
 */
#include "COlmFolderEntry.h"

#include "EntryClassification.h"

#include <algorithm>

void COlmFolderEntry::Append(qint64 offset, bool attachment, const QString& entryName, const QString& secondName)
{
    m_offsets.append(offset);
    m_attachmentFlags.append(attachment ? 1 : 0);
    m_entryNames.append(entryName);
    m_secondNames.append(secondName);
}

void COlmFolderEntry::Reserve(qsizetype count)
{
    m_offsets.reserve(count);
    m_attachmentFlags.reserve(count);
    m_entryNames.reserve(count);
    m_secondNames.reserve(count);
}

std::optional<qint64> COlmFolderEntry::FindEntryByUrl(const QString& url) const
{
    const qsizetype count = std::min(m_entryNames.size(), m_offsets.size());
    // Only positions added since the last lookup are indexed. A repeated name keeps its first
    // position, and empty names are never indexed.
    for (; m_namesLookedUp < count; ++m_namesLookedUp) {
        const QString& name = m_entryNames[m_namesLookedUp];
        if (!name.isEmpty() && !m_namePositions.contains(name))
            m_namePositions.insert(name, m_namesLookedUp);
    }
    const QString lower = LowerCasedEntryName(url);
    qsizetype found = m_namePositions.value(lower, -1);
    if (lower.endsWith(QLatin1Char('>'))) {
        const qsizetype withoutBracket = m_namePositions.value(lower.chopped(1), -1);
        if (withoutBracket >= 0 && (found < 0 || withoutBracket < found))
            found = withoutBracket;
    }
    return found < 0 ? std::nullopt : std::optional<qint64>(m_offsets[found]);
}
