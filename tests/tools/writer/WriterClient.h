#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QPair>
#include <QProcess>
#include <QString>

#include <optional>

// A small viewer-side client of the writer program, built on the link's frames: starts the
// program under a new title, connects to its socket and sends commands.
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
    std::optional<Answer> Command(quint32 number, const QByteArray& record, int timeoutMs = 60000);
    // The next answer, for frames written to the socket directly.
    std::optional<Answer> NextAnswer(int timeoutMs = 60000);
    void SendClose();
    // True when the program ended (with exit code 0 when asked) within the time.
    bool WaitForExit(int timeoutMs, int* exitCode = nullptr);

    static QByteArray SaveItemRecord(const QString& conversionFolder, const QString& target, int format);

    QProcess& Process() { return m_process; }
    QLocalSocket& Socket() { return m_socket; }

private:
    QProcess m_process;
    QLocalSocket m_socket;
    QByteArray m_buffer;
};
