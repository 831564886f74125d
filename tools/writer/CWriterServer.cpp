#include "CWriterServer.h"

#include "CWriterDispatcher.h"
#include "WriterLinkProtocol.h"
#include "WriterLog.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLiveCheckMs = 500;
constexpr size_t kReadChunk = 64 * 1024;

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

// Hands over the descriptor of each accepted connection as it stands, with no socket object
// around it: the one connection is served with plain blocking reads and writes.
class DescriptorServer : public QLocalServer
{
public:
    explicit DescriptorServer(std::function<void(int)> accepted) : m_accepted(std::move(accepted)) {}

protected:
    void incomingConnection(quintptr descriptor) override { m_accepted(int(descriptor)); }

private:
    std::function<void(int)> m_accepted;
};

bool WriteAll(int descriptor, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

} // namespace

CWriterServer::CWriterServer(CWriterDispatcher& dispatcher, std::function<void()> finished)
    : m_dispatcher(dispatcher), m_finished(std::move(finished)),
      m_server(std::make_unique<DescriptorServer>([this](int descriptor) { Accept(descriptor); }))
{
}

CWriterServer::~CWriterServer()
{
    m_server->close();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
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
    QTimer::singleShot(connectWaitMs, m_server.get(), [this] {
        if (m_descriptor < 0) {
            qCDebug(lcWriter) << "nobody connected";
            End();
        }
    });
    return true;
}

void CWriterServer::Accept(int descriptor)
{
    if (m_descriptor >= 0 || m_ended) {
        ::close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    // One connection is served; the name is free again for nobody else to use.
    m_server->close();
    QFile::remove(m_socketPath);
    // Served from the event loop, once the server has finished accepting.
    QTimer::singleShot(0, m_server.get(), [this] { Serve(); });
}

// Commands come one at a time and each is answered before the next is read, so the connection
// is served with blocking calls: one read per command frame and one write per answer.
void CWriterServer::Serve()
{
    char chunk[kReadChunk];
    while (!m_ended) {
        const ssize_t got = ::read(m_descriptor, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the viewer went away
        m_buffer.append(chunk, got);
        if (!HandleFrames())
            break;
    }
    End();
}

// False when the connection is to end: the close frame, an oversized frame or a failed write.
bool CWriterServer::HandleFrames()
{
    for (;;) {
        quint32 number = 0;
        QByteArray payload;
        const int taken = WriterLink::TakeFrame(m_buffer, number, payload);
        if (taken < 0) {
            qCDebug(lcWriter) << "oversized frame: dropping the connection";
            return false;
        }
        if (taken == 0)
            return true;
        QByteArray out;
        for (const QByteArray& frame : m_dispatcher.Handle(number, payload))
            out += frame;
        if (!WriteAll(m_descriptor, out)) {
            qCDebug(lcWriter) << "the answer cannot be sent: dropping the connection";
            return false;
        }
        if (m_dispatcher.Finished())
            return false;
    }
}

void CWriterServer::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_dispatcher.Finish();
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    } else if (!m_socketPath.isEmpty()) {
        QFile::remove(m_socketPath);
    }
    m_server->close();
    m_finished();
}
