#include "CWebBrowser2.h"

#include "CLocalContentInterceptor.h"
#include "CLockedWebPage.h"

#include <QFontDatabase>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

void LockDown(QWebEngineSettings* settings)
{
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

QUrl AddressToUrl(const QString& address)
{
    if (address.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + address);
    const QUrl url(address);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(address);
}

} // namespace

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWidget(parent)
{
    // Children go in the order they were made: the view (with its page) before the profile,
    // and the profile before the interceptor it points to.
    m_view = new QWebEngineView(this);
    // An off-the-record profile of its own: nothing is stored and the interceptor
    // governs this browser alone.
    m_profile = new QWebEngineProfile(this);
    m_interceptor = new CLocalContentInterceptor(this);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    LockDown(m_profile->settings());
    // A message without fonts of its own reads in the desktop's font, as mail programs show it.
    m_profile->settings()->setFontFamily(QWebEngineSettings::StandardFont,
                                         QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());

    m_page = new CLockedWebPage(m_profile, m_view);
    LockDown(m_page->settings());
    m_view->setPage(m_page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void CWebBrowser2::SetVisible(bool visible)
{
    m_view->setVisible(visible);
}

void CWebBrowser2::Navigate2(const QString& address)
{
    const QUrl url = AddressToUrl(address);
    m_page->ExpectLoad(url);
    m_view->load(url);
}

void CWebBrowser2::SetProperty554(bool value)
{
    m_bProperty554 = value;
}

void CWebBrowser2::SetAllowedFolder(const QString& folder)
{
    m_interceptor->SetAllowedFolder(folder);
}
