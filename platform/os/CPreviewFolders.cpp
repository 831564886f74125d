/*
 * Makes a preview's private folders below one base folder; the whole base tree is deleted with the
 * object.
 */
#include "CPreviewFolders.h"

#include "CDirUtil.h"
#include "NewGuidName.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>

CPreviewFolders::CPreviewFolders(const QString& base)
{
    const QString temp = base.isEmpty() ? GetTempFolderPath() : QString();
    // With no temporary folder the base stays empty, and every later folder request returns an
    // empty text.
    if (base.isEmpty() && temp.isEmpty())
        return;
    m_strBase = base.isEmpty() ? CDirUtil::FilePath(temp, QStringLiteral("preview-") + NewGuidName()) : base;
}

CPreviewFolders::~CPreviewFolders()
{
    // Deleting the base also removes every copy folder, since they are not tracked one by one.
    if (!m_strBase.isEmpty())
        CDirUtil::DeleteFolderTree(m_strBase);
}

QString CPreviewFolders::NewPageFolder()
{
    if (!m_strPageFolder.isEmpty())
        CDirUtil::DeleteFolderTree(m_strPageFolder);
    m_strPageFolder = NewFolder(QStringLiteral("page-"));
    return m_strPageFolder;
}

QString CPreviewFolders::NewCopyFolder()
{
    return NewFolder(QStringLiteral("copy-"));
}

QString CPreviewFolders::NewFolder(const QString& stem)
{
    if (m_strBase.isEmpty())
        return {};
    // mkpath also makes the base on first use. The permissions are then set on the base to owner
    // read, write and enter only, which keeps others out of every folder below it.
    const QString folder = CDirUtil::FilePath(m_strBase, stem + NewGuidName());
    // Only this user may enter: the folders hold the user's mail.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(m_strBase, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return folder;
}
