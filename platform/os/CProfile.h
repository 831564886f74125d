#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The per-user application profile: sections of named integers and texts kept in an INI
// file under the user's configuration folder.
class CProfile
{
public:
    explicit CProfile(const QString& filePath);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The INI file for an organisation and application under the user's config folder.
    static QString DefaultFilePath(const QString& organization, const QString& application);

    // The profile of the running program; null until the application sets one.
    static CProfile* Current();
    static void SetCurrent(CProfile* profile);

    QString FilePath() const;

    int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Both write through at once; false when the file could not be written.
    bool WriteProfileInt(const QString& section, const QString& key, int value);
    bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    // Removes the value; false when the file could not be written.
    bool DeleteProfileValue(const QString& section, const QString& key);

    // The recent-file list: "File1" .. "File<count>" of "Recent File List", empty ones left out.
    QStringList RecentFileList(int count) const;

private:
    static QString KeyPath(const QString& section, const QString& key);
    bool Flush();

    std::unique_ptr<QSettings> m_settings;
};
