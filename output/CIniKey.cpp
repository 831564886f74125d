/*
 * Names a key unless its section already has that name, ignoring case.
 */
#include "CIniKey.h"

#include "CIniSection.h"

bool CIniKey::SetName(const QString& name)
{
    if (m_section.FindKey(name))
        return false;
    m_strName = name.trimmed();
    return true;
}
