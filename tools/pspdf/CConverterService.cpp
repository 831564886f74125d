/*
 * Accepts local-socket connections from the converter of each job, turns each request line into a
 * checked Job, queues it, and runs queued jobs on Ghostscript workers that are shared by jobs with
 * equal settings. A request goes through ReadRequest, MakeJob, m_waiting, StartWaiting and
 * WorkerFor to the worker's Run. The worker's Finished signal leads to OnFinished, which replies,
 * drops workers that are no longer usable and starts more waiting jobs. Running jobs are matched
 * by id, because a client socket may be gone before its job ends.
 */
#include "CConverterService.h"

#include "CGhostscriptWorker.h"
#include "CPdfConverterArgs.h"
#include "LocalSocketAddress.h"
#include "PdfLogging.h"
#include "PdfPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>

CConverterService::CConverterService(int workers, QObject* parent)
    : QObject(parent), m_nWorkers(qMax(1, workers)), m_server(std::make_unique<QLocalServer>())
{
    // UserAccessOption restricts the socket to the user running this process.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &CConverterService::Accept);
}

CConverterService::~CConverterService()
{
    m_server->close();
    // Each Ghostscript is ended when its worker goes.
    m_workers.clear();
}

bool CConverterService::Listen(const QString& socketPath)
{
    const QString address = LocalSocketAddress(socketPath);
    // A socket file left at the same address would make listen fail, so it is removed first.
    QLocalServer::removeServer(address);
    if (!m_server->listen(address)) {
        qCWarning(lcPdf) << "the converter service cannot listen at" << socketPath << m_server->errorString();
        return false;
    }
    m_strSocketPath = socketPath;
    return true;
}

QString CConverterService::SocketPath() const
{
    return m_strSocketPath;
}

void CConverterService::Accept()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        // Parenting to the service ties each socket's lifetime to it; OnClientGone deletes it
        // earlier.
        client->setParent(this);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { ReadRequest(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] { OnClientGone(client); });
    }
}

void CConverterService::Reply(QLocalSocket* client, const QByteArray& answer)
{
    if (!client || client->state() != QLocalSocket::ConnectedState)
        return;
    client->write(answer + '\n');
    client->flush();
}

void CConverterService::ReadRequest(QLocalSocket* client)
{
    // Only a complete line is handled; a partial request waits for the next readyRead.
    if (!client->canReadLine())
        return;
    const QByteArray line = client->readLine().trimmed();
    Job job;
    QString reason;
    if (!MakeJob(line, job, reason)) {
        qCDebug(lcPdf) << "converter service refused a job:" << reason;
        Reply(client, "REFUSED\t" + reason.toUtf8().toPercentEncoding());
        return;
    }
    // Ids start at 1 and grow with each accepted job, so OnFinished can find the running entry
    // after the client socket is gone.
    job.id = ++m_nLastJobId;
    job.client = client;
    m_waiting.append(job);
    StartWaiting();
}

bool CConverterService::MakeJob(const QByteArray& line, Job& job, QString& reason) const
{
    const QList<QByteArray> fields = line.split('\t');
    // Only exactly two fields beginning with JOB are accepted; anything else gives an empty folder
    // and is refused.
    const QString given = fields.size() == 2 && fields[0] == "JOB"
                              ? QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1]))
                              : QString();
    // Only a job folder of the work folder, never a place named from outside.
    const QString jobFolder = given.isEmpty() ? QString() : PdfJobFolderOf(given);
    if (jobFolder.isEmpty()) {
        reason = QStringLiteral("no job folder");
        return false;
    }
    QFile argsFile(PdfArgsPath(jobFolder));
    CPdfConverterArgs args;
    if (!argsFile.open(QIODevice::ReadOnly) || !args.FromText(argsFile.readAll())) {
        reason = QStringLiteral("the argument file names no usable Ghostscript or output");
        return false;
    }
    // A job that is no PDF would run as a program inside the Ghostscript that later jobs share.
    job.inputPath = PdfJobInputPath(jobFolder);
    QFile input(job.inputPath);
    if (!input.open(QIODevice::ReadOnly) || input.read(5) != "%PDF-") {
        reason = QStringLiteral("the job is no PDF");
        return false;
    }
    // Permitted places are the work folder as given and, when it differs, its canonical form with
    // a trailing slash. The two differ, for example, when the path passes through a symbolic link.
    const QString work = PdfWorkFolder();
    QStringList permitted{work};
    const QString canonicalWork = QFileInfo(work).canonicalFilePath() + QLatin1Char('/');
    if (canonicalWork != work)
        permitted.append(canonicalWork);
    job.program = args.program;
    job.arguments = args.ServerArguments(permitted);
    job.outputPath = args.partPath;
    return true;
}

CGhostscriptWorker* CConverterService::WorkerFor(const Job& job, bool& cannotStart)
{
    cannotStart = false;
    // Two jobs share a worker only when the program and every argument match, since the settings
    // string joins them all.
    const QString settings = CGhostscriptWorker::Settings(job.program, job.arguments);
    CGhostscriptWorker* unsuitable = nullptr;
    for (const auto& worker : m_workers) {
        if (worker->IsBusy())
            continue;
        if (worker->IsUsable() && worker->Settings() == settings)
            return worker.get();
        // Keeps the last idle worker that cannot take this job, as the one to evict if the limit
        // is reached.
        unsuitable = worker.get();
    }
    // An idle worker of other settings (or a broken one) makes room for a new one.
    if (int(m_workers.size()) >= m_nWorkers) {
        // Every worker busy at the limit: nullptr with cannotStart false makes StartWaiting leave
        // the job queued. For example, with 2 workers both busy, the job waits until one finishes.
        if (!unsuitable)
            return nullptr;
        RemoveWorker(unsuitable);
    }
    auto worker = std::make_unique<CGhostscriptWorker>(job.program, job.arguments);
    // A Ghostscript that does not start is not kept. cannotStart makes the caller refuse the job,
    // so its converter prints it itself.
    if (!worker->Start()) {
        cannotStart = true;
        return nullptr;
    }
    m_workers.push_back(std::move(worker));
    return m_workers.back().get();
}

void CConverterService::StartWaiting()
{
    while (!m_waiting.isEmpty()) {
        // Copied rather than referenced, because the list changes before the job is used.
        const Job job = m_waiting.first();
        // A job whose client socket has been deleted has a null QPointer and is dropped without a
        // reply.
        if (!job.client) {
            m_waiting.removeFirst();
            continue;
        }
        bool cannotStart = false;
        CGhostscriptWorker* worker = WorkerFor(job, cannotStart);
        if (cannotStart) {
            m_waiting.removeFirst();
            Reply(job.client, "REFUSED\t" + QByteArray("Ghostscript cannot be started").toPercentEncoding());
            continue;
        }
        // Every worker is busy: the job waits for one.
        if (!worker)
            return;
        m_waiting.removeFirst();
        // A stale output file is removed first, so the worker's size check cannot take an earlier
        // file for this job's output.
        QFile::remove(job.outputPath);
        m_running.append({job.id, job.client, worker});
        // The connection is held in a shared pointer so the lambda can disconnect itself after the
        // first Finished. Otherwise the same worker's Finished for its next job would reach this
        // lambda too.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(worker, &CGhostscriptWorker::Finished, this,
                              [this, job, connection](bool printed, const QString& reason) {
                                  disconnect(*connection);
                                  OnFinished(job, printed, reason);
                              });
        worker->Run(job.inputPath, job.outputPath);
    }
}

void CConverterService::OnFinished(const Job& job, bool printed, const QString& reason)
{
    const auto running = std::find_if(m_running.cbegin(), m_running.cend(),
                                      [&job](const RunningJob& entry) { return entry.id == job.id; });
    // An id no longer in m_running is ignored, so a repeated Finished for a job does nothing.
    if (running == m_running.cend())
        return;
    // The worker is read before the entry is erased; the QPointer is null if the worker is already
    // deleted.
    const QPointer<CGhostscriptWorker> worker = running->worker;
    m_running.erase(running);
    Reply(job.client, printed ? QByteArray("DONE\t0") : "DONE\t1\t" + reason.toUtf8().toPercentEncoding());
    // A worker that failed a job, reached its job limit or whose process ended is removed, so that
    // StartWaiting can start a fresh one in its place.
    if (worker && !worker->IsUsable())
        RemoveWorker(worker);
    StartWaiting();
}

void CConverterService::OnClientGone(QLocalSocket* client)
{
    // Its converter gave the job up (its time ran out, or it was ended): so does Ghostscript. The
    // job stays running until Ghostscript's end is handled.
    m_waiting.removeIf([client](const Job& job) { return job.client == client; });
    // Killing the worker ends its process, which finishes the job as failed through the worker and
    // OnFinished. Reply then writes nothing, because the client is no longer connected.
    for (const RunningJob& entry : std::as_const(m_running)) {
        if (entry.client == client && entry.worker)
            entry.worker->Kill();
    }
    // deleteLater, because this runs inside the socket's own disconnected signal.
    client->deleteLater();
}

void CConverterService::RemoveWorker(CGhostscriptWorker* worker)
{
    for (auto it = m_workers.begin(); it != m_workers.end(); ++it) {
        if (it->get() == worker) {
            // It may be the sender of the signal being handled.
            it->release()->deleteLater();
            // release has already handed the object to deleteLater, so erasing the emptied
            // unique_ptr does not delete it.
            m_workers.erase(it);
            return;
        }
    }
}
