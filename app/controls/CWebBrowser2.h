#pragma once

#include <QString>
#include <QWidget>

class CLocalContentInterceptor;
class CLockedWebPage;
class QWebEngineProfile;
class QWebEngineView;

// The embedded browser that shows message bodies and status pages. Scripts never run and
// nothing is fetched from the network: pages may load only the program's resources and
// the files of the allowed folder. The page never leaves on its own; a link the user clicks
// opens in the desktop's browser.
class CWebBrowser2 : public QWidget
{
    Q_OBJECT

public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    void SetVisible(bool visible);
    // A local path, a "file:" or "qrc:" address; a path of the resource system (":/...")
    // is turned into a "qrc:" address.
    void Navigate2(const QString& address);
    // Stored only: no caller depends on its effect.
    void SetProperty554(bool value);
    bool Property554() const { return m_bProperty554; }

    // The folder whose files pages may load (the unpacked message); empty for none.
    void SetAllowedFolder(const QString& folder);

    QWebEngineView* View() const { return m_view; }

private:
    QWebEngineView* m_view;
    QWebEngineProfile* m_profile;
    CLocalContentInterceptor* m_interceptor;
    CLockedWebPage* m_page;
    bool m_bProperty554 = false;
};
