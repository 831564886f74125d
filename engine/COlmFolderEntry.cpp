#include "COlmFolderEntry.h"

void COlmFolderEntry::Append(qint64 offset, bool attachment, const QString& entryName, const QString& secondName)
{
    m_offsets.append(offset);
    m_attachmentFlags.append(attachment ? 1 : 0);
    m_entryNames.append(entryName);
    m_secondNames.append(secondName);
}
