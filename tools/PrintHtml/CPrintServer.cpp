/*
 * Reads tab-separated print requests from standard input and runs them through a pool of page
 * printers that share one profile. Requests wait in a FIFO queue until FreePrinter yields an idle
 * printer or room for a new one. Each rendered PDF is handed to a spooler on its own thread, whose
 * answer comes back through a queued call. The count of open requests, together with the end of
 * input, decides when the application exits.
 */
#include "CPrintServer.h"

#include "CPagePrinter.h"
#include "CPdfSpooler.h"
#include "PdfPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>
#include <QWebEngineProfile>

#include <cstdio>
#include <unistd.h>

namespace {
// A page that has not rendered in this time is given up.
constexpr int kRenderTimeLimitMs = 15 * 60 * 1000;
// The job goes through Ghostscript; a very long page may take its time.
constexpr int kJobTimeLimitMs = 10 * 60 * 1000;
} // namespace

CPrintServer::CPrintServer(int parallelPages, QObject* parent)
    : QObject(parent), m_nParallelPages(qMax(1, parallelPages)), m_profile(new QWebEngineProfile(this))
{
    // An off-the-record profile keeps no cache or cookies of printed mail.
}

CPrintServer::~CPrintServer()
{
    // The pages must go before their profile.
    qDeleteAll(m_printers);
}

bool CPrintServer::ParseRequest(const QByteArray& line, Request& request)
{
    // For example, "PRINT\t7\t%2Ftmp%2Fj\t<OSTREL_FILE>%2Ftmp%2Fp.html" gives id "7", job folder
    // "/tmp/j" and page "/tmp/p.html". An empty job folder is accepted.
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 4 || fields[0] != "PRINT" || fields[1].isEmpty() || !fields[3].startsWith(kFileParameter))
        return false;
    request.id = fields[1];
    request.jobFolder = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
    request.pagePath =
        QString::fromUtf8(QByteArray::fromPercentEncoding(fields[3].mid(int(sizeof kFileParameter) - 1)));
    return !request.pagePath.isEmpty();
}

void CPrintServer::Listen()
{
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &CPrintServer::ReadInput);
}

void CPrintServer::ReadInput()
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // read returns 0 at the end of input and a negative value on error, and both end the input.
    // The notifier is disabled so that it stops firing, and any text after the last newline is
    // never parsed.
    if (got <= 0) {
        m_input->setEnabled(false);
        m_bInputEnded = true;
        QuitWhenIdle();
        return;
    }
    m_inputBuffer.append(buffer, got);
    qsizetype end;
    // A partial line stays in the buffer until a later read brings its newline.
    while ((end = m_inputBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_inputBuffer.left(end);
        m_inputBuffer.remove(0, end + 1);
        Request request;
        if (ParseRequest(line, request))
            Submit(request);
        else
            std::fprintf(stderr, "PrintHtml: request not understood\n");
    }
}

void CPrintServer::Submit(const Request& request)
{
    // The request is counted as soon as it is queued, so QuitWhenIdle cannot exit while it is
    // still waiting.
    ++m_nOpen;
    m_waiting.append(request);
    StartWaiting();
}

CPagePrinter* CPrintServer::FreePrinter()
{
    for (CPagePrinter* printer : std::as_const(m_printers)) {
        if (!printer->IsBusy())
            return printer;
    }
    // Timed-out printers are removed from the list, which frees their slot for a new printer.
    if (m_printers.size() >= m_nParallelPages)
        return nullptr;
    auto* printer = new CPagePrinter(m_profile);
    m_printers.append(printer);
    return printer;
}

void CPrintServer::StartWaiting()
{
    while (!m_waiting.isEmpty()) {
        CPagePrinter* printer = FreePrinter();
        if (!printer)
            return;
        const Request request = m_waiting.takeFirst();
        // One connection per page printed; it goes with the answer.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(printer, &CPagePrinter::Rendered, this,
                              [this, printer, request, connection](int result, const QByteArray& pdf, qint64 ms) {
                                  disconnect(*connection);
                                  OnRendered(printer, request, result, pdf, ms);
                              });
        printer->Print(request.pagePath, kRenderTimeLimitMs);
    }
}

void CPrintServer::OnRendered(CPagePrinter* printer, const Request& request, int result, const QByteArray& pdf,
                              qint64 renderMs)
{
    // A page that ran out of time may still be busy inside the engine: it is not used again.
    if (result == CPagePrinter::TimedOut) {
        m_printers.removeOne(printer);
        printer->deleteLater();
    }
    // Finish cleared the busy flag before emitting, so this printer can take the next waiting
    // request before the PDF job even starts.
    StartWaiting();
    if (result != CPagePrinter::Printed) {
        Answer(request.id, result, renderMs, 0);
        return;
    }
    // The job waits for the queue's converter: on a thread of its own, so that other pages
    // render meanwhile.
    QThread* job = QThread::create([this, request, pdf, renderMs] {
        QElapsedTimer clock;
        clock.start();
        CPdfSpooler spooler(PdfSpoolerStatePath());
        QString queue;
        int error = spooler.GetDefaultPrinter(queue);
        if (error == CPdfSpooler::kSuccess)
            error = spooler.SendJob(queue, pdf, kJobTimeLimitMs, request.jobFolder);
        if (error != CPdfSpooler::kSuccess)
            std::fprintf(stderr, "PrintHtml: the job was not printed (error %d)\n", error);
        const int result = error == CPdfSpooler::kSuccess ? CPagePrinter::Printed : CPagePrinter::JobFailed;
        const qint64 jobMs = clock.elapsed();
        QMetaObject::invokeMethod(
            this, [this, request, result, renderMs, jobMs] { Answer(request.id, result, renderMs, jobMs); },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once it finishes.
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    job->start();
}

void CPrintServer::Answer(const QByteArray& id, int result, qint64 renderMs, qint64 jobMs)
{
    --m_nOpen;
    Q_EMIT Answered(id, result, renderMs, jobMs);
    QuitWhenIdle();
}

void CPrintServer::QuitWhenIdle()
{
    // Exits only once the input has ended and nothing is open; this also covers input that ends
    // before any request.
    if (m_bInputEnded && m_nOpen == 0)
        QCoreApplication::exit(0);
}
