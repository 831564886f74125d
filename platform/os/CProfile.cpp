/*
 * Reads and writes named integers and texts in an INI file through QSettings and writes each
 * change to disk at once. It also keeps one process-wide pointer to the current profile.
 */
#include "CProfile.h"

#include <QSettings>

namespace {
CProfile* g_currentProfile = nullptr;
}

CProfile::CProfile(const QString& filePath) : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

CProfile::~CProfile()
{
    // The pointer is cleared only when it points here, so Current does not go on returning this
    // profile after it is destroyed.
    if (g_currentProfile == this)
        g_currentProfile = nullptr;
}

QString CProfile::DefaultFilePath(const QString& organization, const QString& application)
{
    // A throwaway QSettings object is built only to learn the path it would use.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, organization, application).fileName();
}

CProfile* CProfile::Current()
{
    return g_currentProfile;
}

void CProfile::SetCurrent(CProfile* profile)
{
    g_currentProfile = profile;
}

QString CProfile::FilePath() const
{
    return m_settings->fileName();
}

int CProfile::GetProfileInt(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = m_settings->value(KeyPath(section, key)).toInt(&ok);
    // A missing key or a text that is not a number, such as "abc", gives the default.
    return ok ? value : defaultValue;
}

QString CProfile::GetProfileString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant value = m_settings->value(KeyPath(section, key));
    // Only a missing key gives the default; a stored empty text comes back empty.
    return value.isValid() ? value.toString() : defaultValue;
}

bool CProfile::WriteProfileInt(const QString& section, const QString& key, int value)
{
    m_settings->setValue(KeyPath(section, key), value);
    return Flush();
}

bool CProfile::WriteProfileString(const QString& section, const QString& key, const QString& value)
{
    m_settings->setValue(KeyPath(section, key), value);
    return Flush();
}

bool CProfile::DeleteProfileValue(const QString& section, const QString& key)
{
    m_settings->remove(KeyPath(section, key));
    return Flush();
}

QStringList CProfile::RecentFileList(int count) const
{
    QStringList files;
    for (int i = 1; i <= count; ++i) {
        const QString file = GetProfileString(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i));
        // Gaps are skipped: with File1 and File3 set and count 3, two entries come back in order.
        if (!file.isEmpty())
            files.append(file);
    }
    return files;
}

QString CProfile::KeyPath(const QString& section, const QString& key)
{
    // The first part becomes the INI section: ("Recent File List", "File1") is key File1 under
    // [Recent File List].
    return section + QLatin1Char('/') + key;
}

bool CProfile::Flush()
{
    // sync writes pending changes now; status then reports an access or format failure, returned
    // as false.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
