#pragma once

#include <QWebEnginePage>

// Stands in for the new window a link with a target asks for: the address it is sent to is
// handed to the desktop, and the page removes itself without loading anything.
class CExternalLinkPage : public QWebEnginePage
{
    Q_OBJECT

public:
    CExternalLinkPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
