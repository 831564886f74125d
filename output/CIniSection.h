#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class CIniFile;
class CIniKey;

// One "[name]" section of a settings file with its keys in file order; owned by its file.
class CIniSection
{
public:
    explicit CIniSection(CIniFile& file);
    ~CIniSection();
    CIniSection(const CIniSection&) = delete;
    CIniSection& operator=(const CIniSection&) = delete;

    // False, changing nothing, when the file already has a section of that name (ignoring
    // case); otherwise stores the name trimmed of white space.
    bool SetName(const QString& name);
    QString Name() const { return m_strName; }

    // The first key whose name equals the trimmed name, ignoring case; null when none.
    CIniKey* FindKey(const QString& name) const;
    CIniKey* GetOrAddKey(const QString& name);
    // The key's value, or an empty text.
    QString GetValue(const QString& keyName) const;
    // Empties the list, then appends the keys in order.
    void GetKeys(QList<CIniKey*>& keys) const;

    QString m_strName;

private:
    CIniFile& m_file;
    std::vector<std::unique_ptr<CIniKey>> m_keys;
};
