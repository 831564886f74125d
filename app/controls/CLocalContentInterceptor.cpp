/*
 * Decides for each request of the embedded browser whether it may load. Resource, inline-data and
 * blank-page addresses always pass. A file address passes only when its resolved path lies inside
 * the folder set by SetAllowedFolder. Anything else is blocked in interceptRequest.
 */
#include "CLocalContentInterceptor.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

void CLocalContentInterceptor::SetAllowedFolder(const QString& folder)
{
    // canonicalFilePath is empty for a folder that does not exist, so a missing folder allows no
    // file at all.
    const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    // The trailing "/" keeps "/data/msg" from also admitting "/data/msg2/x".
    m_strAllowedFolder = canonical.isEmpty() ? QString() : QDir(canonical).absolutePath() + QLatin1Char('/');
}

bool CLocalContentInterceptor::IsAllowed(const QUrl& url) const
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("qrc") || scheme == QLatin1String("data") ||
        url.toString() == QLatin1String("about:blank"))
        return true;
    if (scheme != QLatin1String("file") || m_strAllowedFolder.isEmpty())
        return false;
    // Symbolic links are resolved, so a link inside the folder cannot reach outside it.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // A file that does not exist resolves to an empty path and is refused.
    return !path.isEmpty() && path.startsWith(m_strAllowedFolder);
}

void CLocalContentInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!IsAllowed(info.requestUrl()))
        info.block(true);
}
