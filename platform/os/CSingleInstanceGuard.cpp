/*
 * Holds a per-user lock file that tells whether another copy of the program is running.
 */
#include "CSingleInstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

CSingleInstanceGuard::CSingleInstanceGuard(const QString& folder, const QString& name)
{
    // The folder is made if missing; a failure here shows only through the lock attempt.
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
    // A held lock never goes stale by age: only a dead holder frees it.
    m_lock->setStaleLockTime(0);
    // tryLock(0) returns at once. Only LockFailedError, a lock held elsewhere, marks another
    // instance; other errors, such as a missing permission, let the program run.
    if (!m_lock->tryLock(0))
        m_bAnotherInstance = m_lock->error() == QLockFile::LockFailedError;
}

CSingleInstanceGuard::~CSingleInstanceGuard() = default;

QString CSingleInstanceGuard::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString CSingleInstanceGuard::LockFilePath() const
{
    return m_lock->fileName();
}
