/*
 * Drives one web-engine page through loading, printing to PDF and a time limit, and reports each
 * request exactly once through Rendered. Print arms the timer, installs a filter for the page's
 * folder and starts the load. OnLoadFinished asks for the PDF. Finish can be reached from a failed
 * load, the PDF callback or the timer; it clears the busy flag, so whatever arrives later for that
 * request is ignored.
 */
#include "CPagePrinter.h"

#include "CPageRequestFilter.h"

#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

CPagePrinter::CPagePrinter(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent), m_page(new QWebEnginePage(profile, this))
{
    QWebEngineSettings* settings = m_page->settings();
    // Scripts are off and local pages cannot reach remote URLs, while images still load so that
    // inline images appear in the PDF.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    connect(m_page, &QWebEnginePage::loadFinished, this, &CPagePrinter::OnLoadFinished);
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] { Finish(TimedOut); });
}

CPagePrinter::~CPagePrinter()
{
    // The page must go before the profile, which its owner deletes after this object.
    delete m_page;
}

void CPagePrinter::Print(const QString& pagePath, int timeLimitMs)
{
    // The flag is set before loading so that OnLoadFinished and Finish accept this request's
    // signals.
    m_bBusy = true;
    m_clock.start();
    m_timeLimit.start(timeLimitMs);
    const QFileInfo page(pagePath);
    // Each page may load only files of its own folder.
    auto* filter = new CPageRequestFilter(page.absolutePath(), m_page);
    m_page->setUrlRequestInterceptor(filter);
    // The old filter is deleted only after the page has its successor, so filters do not pile up
    // as children of the page.
    delete m_filter;
    m_filter = filter;
    m_page->load(QUrl::fromLocalFile(page.absoluteFilePath()));
}

void CPagePrinter::OnLoadFinished(bool ok)
{
    // Load signals that arrive after Finish, such as one following the Stop issued on a timeout,
    // are ignored.
    if (!m_bBusy)
        return;
    if (!ok) {
        Finish(NotLoaded);
        return;
    }
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);
    m_page->printToPdf(
        [this](const QByteArray& pdf) {
            // The PDF may arrive after the time limit has already finished the request, and is
            // dropped then. An empty PDF counts as NothingRendered.
            if (m_bBusy)
                Finish(pdf.isEmpty() ? NothingRendered : Printed, pdf);
        },
        layout);
}

void CPagePrinter::Finish(int result, const QByteArray& pdf)
{
    if (!m_bBusy)
        return;
    m_bBusy = false;
    m_timeLimit.stop();
    // A page that did not finish must not print into the next request.
    if (result == TimedOut)
        m_page->triggerAction(QWebEnginePage::Stop);
    // The time reported is the time since Print started the clock.
    Q_EMIT Rendered(result, pdf, m_clock.elapsed());
}
