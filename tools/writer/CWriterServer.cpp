#include "CWriterServer.h"

#include "CWriterDispatcher.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLiveCheckMs = 500;

// A socket of this user on which nobody listens any more.
bool IsStaleSocketOfOurs(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return false;
    QLocalSocket probe;
    probe.connectToServer(path);
    const bool live = probe.waitForConnected(kLiveCheckMs);
    probe.abort();
    return !live;
}

} // namespace

CWriterServer::CWriterServer(CWriterDispatcher& dispatcher, std::function<void()> finished)
    : m_dispatcher(dispatcher), m_finished(std::move(finished)), m_server(std::make_unique<QLocalServer>())
{
}

CWriterServer::~CWriterServer()
{
    m_server->close();
}

bool CWriterServer::Listen(const QString& socketPath, int connectWaitMs, QString* reason)
{
    if (QFile::exists(socketPath) || QFileInfo(socketPath).isSymLink()) {
        if (!IsStaleSocketOfOurs(socketPath)) {
            *reason = QStringLiteral("The socket %1 is in use or not ours").arg(socketPath);
            return false;
        }
        QLocalServer::removeServer(socketPath);
    }
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(1);
    if (!m_server->listen(socketPath)) {
        *reason = QStringLiteral("Cannot listen at %1: %2").arg(socketPath, m_server->errorString());
        return false;
    }
    m_socketPath = socketPath;
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { Accept(); });
    QTimer::singleShot(connectWaitMs, m_server.get(), [this] {
        if (!m_socket) {
            qCDebug(lcWriter) << "nobody connected";
            End();
        }
    });
    return true;
}

void CWriterServer::Accept()
{
    QLocalSocket* socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (m_socket || m_ended) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_socket = socket;
    // One connection is served; the name is free again for nobody else to use.
    m_server->close();
    QFile::remove(m_socketPath);
    QObject::connect(socket, &QLocalSocket::readyRead, m_server.get(), [this] { ReadFrames(); });
    QObject::connect(socket, &QLocalSocket::disconnected, m_server.get(), [this] { End(); });
    if (socket->bytesAvailable() > 0)
        ReadFrames();
}

void CWriterServer::ReadFrames()
{
    m_buffer += m_socket->readAll();
    for (;;) {
        quint32 number = 0;
        QByteArray payload;
        const int taken = WriterLink::TakeFrame(m_buffer, number, payload);
        if (taken < 0) {
            qCDebug(lcWriter) << "oversized frame: dropping the connection";
            End();
            return;
        }
        if (taken == 0)
            return;
        for (const QByteArray& frame : m_dispatcher.Handle(number, payload))
            m_socket->write(frame);
        m_socket->flush();
        if (m_dispatcher.Finished()) {
            m_socket->waitForBytesWritten(1000);
            End();
            return;
        }
    }
}

void CWriterServer::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_dispatcher.Finish();
    if (m_socket)
        m_socket->abort();
    m_server->close();
    if (!m_socketPath.isEmpty() && !m_socket)
        QFile::remove(m_socketPath);
    m_finished();
}
