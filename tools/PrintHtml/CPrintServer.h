#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class CPagePrinter;
class QSocketNotifier;
class QWebEngineProfile;

// The HTML printer of a whole run: it keeps the browser engine loaded and prints several
// pages at once. Each request names a page and the job folder of its PDF job; its page is
// rendered, sent to the default queue of our spooler as a job of that folder, and answered
// with one line on standard output:
//     request  "PRINT" TAB id TAB job folder TAB "<OSTREL_FILE>" page path   (paths percent-encoded)
//     answer   "DONE" TAB id TAB result TAB render ms TAB job ms
// The server ends when its standard input ends and its last page is answered.
class CPrintServer : public QObject
{
    Q_OBJECT

public:
    static constexpr char kFileParameter[] = "<OSTREL_FILE>";

    struct Request
    {
        QByteArray id;
        QString jobFolder; // empty: the queue's own work folder
        QString pagePath;
    };

    explicit CPrintServer(int parallelPages, QObject* parent = nullptr);
    ~CPrintServer() override;

    // Takes requests from standard input.
    void Listen();
    void Submit(const Request& request);
    // A request line as a request; none when the line is not one.
    static bool ParseRequest(const QByteArray& line, Request& request);

Q_SIGNALS:
    void Answered(const QByteArray& id, int result, qint64 renderMs, qint64 jobMs);

private:
    void ReadInput();
    void StartWaiting();
    CPagePrinter* FreePrinter();
    void OnRendered(CPagePrinter* printer, const Request& request, int result, const QByteArray& pdf, qint64 renderMs);
    void Answer(const QByteArray& id, int result, qint64 renderMs, qint64 jobMs);
    void QuitWhenIdle();

    int m_nParallelPages;
    QWebEngineProfile* m_profile;
    QList<CPagePrinter*> m_printers;
    QList<Request> m_waiting;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_inputBuffer;
    int m_nOpen = 0; // requests taken and not answered
    bool m_bInputEnded = false;
};
