/*
 * Decides, for each request the page makes, whether it may load. Data, cid and about:blank URLs
 * always pass, and file URLs pass only when their real path lies inside the page's folder. Every
 * other request is blocked.
 */
#include "CPageRequestFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

CPageRequestFilter::CPageRequestFilter(const QString& folder, QObject* parent) : QWebEngineUrlRequestInterceptor(parent)
{
    // The canonical path is empty when the folder does not exist; m_strFolder then stays empty and
    // every file URL is refused. The trailing slash keeps /tmp/a from admitting /tmp/ab/x.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        m_strFolder = QDir(canonical).absolutePath() + QLatin1Char('/');
}

bool CPageRequestFilter::IsAllowed(const QUrl& url) const
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("cid") ||
        url.toString() == QLatin1String("about:blank"))
        return true;
    if (scheme != QLatin1String("file") || m_strFolder.isEmpty())
        return false;
    // Canonicalising resolves links and "..", so a file reached through a link out of the folder
    // is refused. A missing file gives an empty path and is refused.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && path.startsWith(m_strFolder);
}

void CPageRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!IsAllowed(info.requestUrl()))
        info.block(true);
}
