/*
 * Keeps a section's keys in the order they were first added and finds them by trimmed name,
 * ignoring case. GetOrAddKey returns an existing key, so a section never holds two keys of one
 * name.
 */
#include "CIniSection.h"

#include "CIniFile.h"
#include "CIniKey.h"

CIniSection::CIniSection(CIniFile& file) : m_file(file) {}

CIniSection::~CIniSection() = default;

bool CIniSection::SetName(const QString& name)
{
    // Because lookup ignores case, renaming a section to its own name in another case, or to
    // another section's name, fails.
    if (m_file.FindSection(name))
        return false;
    m_strName = name.trimmed();
    return true;
}

CIniKey* CIniSection::FindKey(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const auto& key : m_keys) {
        if (key->m_strName.compare(wanted, Qt::CaseInsensitive) == 0)
            return key.get();
    }
    return nullptr;
}

CIniKey* CIniSection::GetOrAddKey(const QString& name)
{
    if (CIniKey* key = FindKey(name))
        return key;
    auto key = std::make_unique<CIniKey>(*this);
    if (!key->SetName(name))
        return nullptr;
    m_keys.push_back(std::move(key));
    return m_keys.back().get();
}

QString CIniSection::GetValue(const QString& keyName) const
{
    const CIniKey* key = FindKey(keyName);
    return key ? key->m_strValue : QString();
}

void CIniSection::GetKeys(QList<CIniKey*>& keys) const
{
    keys.clear();
    for (const auto& key : m_keys)
        keys.append(key.get());
}
