#pragma once

#include <QString>

class CIniSection;

// One "name=value" line of a settings file; owned by its section.
class CIniKey
{
public:
    explicit CIniKey(CIniSection& section) : m_section(section) {}
    CIniKey(const CIniKey&) = delete;
    CIniKey& operator=(const CIniKey&) = delete;

    // False, changing nothing, when the section already has a key of that name (ignoring
    // case); otherwise stores the name trimmed of white space.
    bool SetName(const QString& name);
    void SetValue(const QString& value) { m_strValue = value; }

    QString Name() const { return m_strName; }
    QString Value() const { return m_strValue; }

    QString m_strName;
    QString m_strValue;

private:
    CIniSection& m_section;
};
