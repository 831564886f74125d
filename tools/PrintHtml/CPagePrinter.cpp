#include "CPagePrinter.h"

#include "CPageRequestFilter.h"
#include "CPdfSpooler.h"
#include "PdfPaths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cstdio>

namespace {
// The job goes through Ghostscript; a very long page may take its time.
constexpr int kJobTimeLimitMs = 10 * 60 * 1000;
} // namespace

CPagePrinter::CPagePrinter(const QString& pagePath, QObject* parent)
    : QObject(parent), m_strPagePath(pagePath), m_profile(new QWebEngineProfile(this)),
      m_page(new QWebEnginePage(m_profile, this))
{
    // An off-the-record profile keeps no cache or cookies of printed mail.
    m_profile->setUrlRequestInterceptor(new CPageRequestFilter(QFileInfo(pagePath).absolutePath(), m_profile));
    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    connect(m_page, &QWebEnginePage::loadFinished, this, &CPagePrinter::OnLoadFinished);
}

CPagePrinter::~CPagePrinter()
{
    // The page must go before its profile.
    delete m_page;
}

void CPagePrinter::Start(int timeLimitMs)
{
    m_clock.start();
    QTimer::singleShot(timeLimitMs, this, [this] { Finish(TimedOut); });
    m_page->load(QUrl::fromLocalFile(QFileInfo(m_strPagePath).absoluteFilePath()));
}

void CPagePrinter::OnLoadFinished(bool ok)
{
    if (!ok) {
        Finish(NotLoaded);
        return;
    }
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);
    m_page->printToPdf([this](const QByteArray& pdf) { OnPrinted(pdf); }, layout);
}

void CPagePrinter::OnPrinted(const QByteArray& pdf)
{
    if (pdf.isEmpty()) {
        Finish(NothingRendered);
        return;
    }
    const qint64 renderMs = m_clock.elapsed();
    CPdfSpooler spooler(PdfSpoolerStatePath());
    QString printer;
    int error = spooler.GetDefaultPrinter(printer);
    if (error == CPdfSpooler::kSuccess)
        error = spooler.SendJob(printer, pdf, kJobTimeLimitMs);
    std::printf("OSTREL_TIMING render=%lld job=%lld\n", static_cast<long long>(renderMs),
                static_cast<long long>(m_clock.elapsed() - renderMs));
    std::fflush(stdout);
    if (error != CPdfSpooler::kSuccess)
        std::fprintf(stderr, "PrintHtml: the job was not printed (error %d)\n", error);
    Finish(error == CPdfSpooler::kSuccess ? Printed : JobFailed);
}

void CPagePrinter::Finish(Result result)
{
    if (m_bFinished)
        return;
    m_bFinished = true;
    QCoreApplication::exit(result);
}
