#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Keeps a second copy of the program from running for the same user: the first instance
// holds a lock file in the user's runtime folder for as long as the guard lives.
class CSingleInstanceGuard
{
public:
    CSingleInstanceGuard(const QString& folder, const QString& name);
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // The user's private runtime folder (works before the application object exists).
    static QString DefaultFolder();

    // True when another live process (or another guard of this one) holds the lock. A
    // lock that cannot be made for any other reason does not stop the program.
    bool AnotherInstanceRunning() const { return m_bAnotherInstance; }

    QString LockFilePath() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_bAnotherInstance = false;
};
