#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QPair>
#include <QProcess>
#include <QString>

#include "TestWait.h"

#include <optional>

// A small viewer-side client of the writer program, built on the link's frames: starts the
// program under a new title, connects to its socket and sends commands. Each wait lasts until
// its answer or the program's end; the times given only end a real hang.
class WriterClient
{
public:
    struct Answer
    {
        bool done = false;
        QString reason;
        QList<QPair<quint32, QByteArray>> replies; // frames that came before the answer
    };

    ~WriterClient();

    // Starts the program (optionally through a launcher such as prlimit) and connects.
    bool Start(const QString& title, const QStringList& launcher = {});
    // The answer to one command frame; nothing when the connection broke or no answer came.
    std::optional<Answer> Command(quint32 number, const QByteArray& record, int timeoutMs = TestWait::kHangMs);
    // The next answer, for frames written to the socket directly.
    std::optional<Answer> NextAnswer(int timeoutMs = TestWait::kHangMs);
    void SendClose();
    // True when the program ended (with its exit code, -1 for a crash, when asked).
    bool WaitForExit(int timeoutMs = TestWait::kHangMs, int* exitCode = nullptr);

    static QByteArray SaveItemRecord(const QString& conversionFolder, const QString& target, int format);

    QProcess& Process() { return m_process; }
    QLocalSocket& Socket() { return m_socket; }

private:
    QProcess m_process;
    QLocalSocket m_socket;
    QByteArray m_buffer;
};
