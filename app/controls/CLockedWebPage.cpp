#include "CLockedWebPage.h"

#include "CExternalLinkPage.h"
#include "CShell.h"

CLockedWebPage::CLockedWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool CLockedWebPage::OpenOutside(const QUrl& url)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    if (!url.isValid() || !schemes.contains(url.scheme().toLower()))
        return false;
    CShell::Open(url.toString(QUrl::FullyEncoded));
    return true;
}

bool CLockedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside the page: the request interceptor decides what they may load.
    if (!isMainFrame)
        return true;
    if (type == NavigationTypeLinkClicked) {
        // A jump inside the page stays; any other link leaves the page to the desktop.
        if (url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
            return true;
        OpenOutside(url);
        return false;
    }
    return url == m_expected;
}

QWebEnginePage* CLockedWebPage::createWindow(WebWindowType /*type*/)
{
    // Only a click can ask for a window (scripts do not run): its address goes to the desktop.
    return new CExternalLinkPage(profile(), this);
}
