#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class CWriterDispatcher;
class QLocalServer;

// Serves the link's socket: accepts one connection, hands every frame to the dispatcher and
// writes back what it answers. Calls finished once: after the close frame, when the connection
// drops or breaks the protocol, or when nobody connects within the wait.
class CWriterServer
{
public:
    CWriterServer(CWriterDispatcher& dispatcher, std::function<void()> finished);
    ~CWriterServer();

    // Listens at socketPath. A socket file already there is removed only when it is this
    // user's and nobody answers on it (left by a writer that died); false with a reason otherwise.
    bool Listen(const QString& socketPath, int connectWaitMs, QString* reason);

private:
    void Accept(int descriptor);
    void Serve();
    bool HandleFrames();
    void End();

    CWriterDispatcher& m_dispatcher;
    std::function<void()> m_finished;
    std::unique_ptr<QLocalServer> m_server;
    int m_descriptor = -1; // the viewer's connection
    QString m_socketPath;
    QByteArray m_buffer;
    bool m_ended = false;
};
