#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One Ghostscript that stays loaded between print jobs. It reads its commands from standard
// input as at its prompt and turns one PDF job after the other into a PDF file; between jobs its
// output is the null device, so a job's file is closed and complete before the job is reported
// done. A worker whose job failed is not given another one, nor one that has printed
// kJobsPerGhostscript jobs: Ghostscript's caches grow from job to job (about 27 MB after one
// page, 42 MB after 100, 54 MB after 300), and a fresh one costs a fraction of a second.
class CGhostscriptWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int kJobsPerGhostscript = 500;

    CGhostscriptWorker(const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    ~CGhostscriptWorker() override;

    // The program and arguments, by which jobs with the same settings find this worker.
    QString Settings() const { return Settings(m_strProgram, m_arguments); }
    static QString Settings(const QString& program, const QStringList& arguments);

    bool Start();
    bool IsBusy() const { return m_bBusy; }
    // Running, with jobs left to take, and no job of it has failed.
    bool IsUsable() const
    {
        return !m_bBroken && m_nJobs < kJobsPerGhostscript && m_process.state() == QProcess::Running;
    }
    // Prints the PDF `jobPath` into `outputPath`; Finished follows.
    void Run(const QString& jobPath, const QString& outputPath);
    // Ends Ghostscript at once (a job on its way fails).
    void Kill();

Q_SIGNALS:
    void Finished(bool printed, const QString& reason);

private:
    void ReadOutput();
    void OnEnded();
    void Finish(bool printed, const QString& reason);

    QString m_strProgram;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_marker; // begins the line that ends a job; unique to this worker
    QByteArray m_output;
    QString m_strOutputPath; // of the job on its way
    int m_nJobs = 0;         // taken so far
    bool m_bBusy = false;
    bool m_bBroken = false;
};
