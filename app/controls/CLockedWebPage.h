#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The page of the embedded browser: it goes only where the program sends it. A link the user
// clicks is handed to the desktop (web and mail addresses only) and the page stays; redirects,
// refreshes, form posts and new windows asked for by the content go nowhere.
class CLockedWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    CLockedWebPage(QWebEngineProfile* profile, QObject* parent);

    // The address the program is about to load.
    void ExpectLoad(const QUrl& url) { m_expected = url; }

    // Web and mail addresses go to the desktop; true when the address was one of them.
    static bool OpenOutside(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QUrl m_expected;
};
