#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CGhostscriptWorker;
class QLocalServer;
class QLocalSocket;

// The Ghostscript side of the queue's converter for a whole run, hosted by the run's HTML printer.
// The converter of each job keeps the job in its job folder and hands that folder here; the
// service reads the job's argument file as the converter does and prints the job on a Ghostscript
// that stays loaded (CGhostscriptWorker), up to `workers` jobs at once. One line each way:
//     request  "JOB" TAB job folder (percent-encoded)
//     answer   "DONE" TAB "0" | "DONE" TAB "1" TAB reason | "REFUSED" TAB reason
// A refused job is one the converter prints with a Ghostscript of its own: one that is no PDF,
// whose arguments cannot be read, or whose Ghostscript cannot start. A job whose converter goes
// away is given up and its Ghostscript ended.
class CConverterService : public QObject
{
    Q_OBJECT

public:
    explicit CConverterService(int workers, QObject* parent = nullptr);
    ~CConverterService() override;

    // Listens at `socketPath` (in a private folder); false when it cannot.
    bool Listen(const QString& socketPath);
    // The path listened at, to hand to other processes.
    QString SocketPath() const;

    // Jobs handed to a Ghostscript whose end has not been handled yet, and the Ghostscripts kept.
    int RunningJobs() const { return int(m_running.size()); }
    int Workers() const { return int(m_workers.size()); }

private:
    struct Job
    {
        quint64 id = 0;
        QPointer<QLocalSocket> client;
        QString program;
        QStringList arguments; // of a Ghostscript that stays loaded
        QString inputPath;
        QString outputPath;
    };

    void Accept();
    void ReadRequest(QLocalSocket* client);
    bool MakeJob(const QByteArray& line, Job& job, QString& reason) const;
    void StartWaiting();
    // An idle worker for the job's settings, started when needed; none when all are busy.
    CGhostscriptWorker* WorkerFor(const Job& job, bool& cannotStart);
    void OnFinished(const Job& job, bool printed, const QString& reason);
    void OnClientGone(QLocalSocket* client);
    void RemoveWorker(CGhostscriptWorker* worker);
    static void Reply(QLocalSocket* client, const QByteArray& answer);

    // A job on a Ghostscript, known by its id: its client socket may be gone before its end.
    struct RunningJob
    {
        quint64 id;
        QPointer<QLocalSocket> client;
        QPointer<CGhostscriptWorker> worker;
    };

    int m_nWorkers;
    std::unique_ptr<QLocalServer> m_server;
    QString m_strSocketPath;
    std::vector<std::unique_ptr<CGhostscriptWorker>> m_workers;
    QList<Job> m_waiting;
    QList<RunningJob> m_running;
    quint64 m_nLastJobId = 0;
};
