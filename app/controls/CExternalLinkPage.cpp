/*
 * Refuses every navigation request; when the request is for the main frame, the page hands the
 * address to the desktop and then deletes itself.
 */
#include "CExternalLinkPage.h"

#include "CLockedWebPage.h"

CExternalLinkPage::CExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool CExternalLinkPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/, bool isMainFrame)
{
    if (isMainFrame) {
        CLockedWebPage::OpenOutside(url);
        // deleteLater is used because the page is still inside its own handler at this point.
        deleteLater();
    }
    return false;
}
