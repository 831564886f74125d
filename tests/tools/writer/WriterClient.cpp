/*
 * Drives the writer program from a test. Start launches it, optionally behind a launcher command,
 * and keeps trying the local socket until it connects or the process ends. Command writes one
 * encoded frame and hands over to NextAnswer. NextAnswer keeps incoming bytes in m_buffer across
 * calls and collects every frame that is not an answer until the answer frame arrives. The
 * destructor aborts the socket and kills a process that is still running, so a failed test leaves
 * no writer behind.
 */
#include "WriterClient.h"

#include "WriterLinkProtocol.h"

#include <QDeadlineTimer>

using namespace WriterLink;

WriterClient::~WriterClient()
{
    m_socket.abort();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(TestWait::kHangMs);
    }
}

bool WriterClient::Start(const QString& title, const QStringList& launcher)
{
    const QString program = QStringLiteral(OLM_WRITER_PROGRAM);
    // With a launcher, its first element is the program that runs, and the writer's path and title
    // follow the launcher's own arguments.
    if (launcher.isEmpty())
        m_process.start(program, {title});
    else
        m_process.start(launcher.first(), launcher.mid(1) + QStringList{program, title});
    if (!m_process.waitForStarted(TestWait::kHangMs))
        return false;
    // The program listens once it has started up, which may take long on a loaded machine: the
    // socket is tried until it takes the connection or the program has ended.
    const QString path = WriterSocketPath(title);
    // A new connection is tried only while the socket is unconnected. A process that has ended
    // stops the wait, and the return below then reports failure.
    TestWait::Until([this, &path] {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            m_socket.connectToServer(path);
        return m_socket.state() == QLocalSocket::ConnectedState;
    });
    return m_socket.state() == QLocalSocket::ConnectedState;
}

std::optional<WriterClient::Answer> WriterClient::Command(quint32 number, const QByteArray& record, int timeoutMs)
{
    m_socket.write(EncodeFrame(number, record));
    if (!m_socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    return NextAnswer(timeoutMs);
}

std::optional<WriterClient::Answer> WriterClient::NextAnswer(int timeoutMs)
{
    Answer answer;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        quint32 frame = 0;
        QByteArray payload;
        // A negative count marks a malformed frame and ends the call; zero means the buffer does
        // not yet hold a whole frame.
        const int taken = TakeFrame(m_buffer, frame, payload);
        if (taken < 0)
            return std::nullopt;
        if (taken == 0) {
            // A remaining time of 0 or -1 becomes 1 ms, so the wait neither returns at once nor
            // becomes unbounded.
            if (!m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return std::nullopt;
            m_buffer += m_socket.readAll();
            continue;
        }
        if (frame != kAnswer) {
            answer.replies.append({frame, payload});
            continue;
        }
        if (!ReadAnswer(payload, answer.done, answer.reason))
            return std::nullopt;
        return answer;
    }
    return std::nullopt;
}

void WriterClient::SendClose()
{
    m_socket.write(EncodeFrame(kClose, QByteArray()));
    m_socket.waitForBytesWritten(TestWait::kHangMs);
}

bool WriterClient::WaitForExit(int timeoutMs, int* exitCode)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    if (exitCode)
        *exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return true;
}

QByteArray WriterClient::SaveItemRecord(const QString& conversionFolder, const QString& target, int format)
{
    // The record is zero-filled to its fixed size before fields go in, so unused text units stay
    // zero.
    QByteArray record(kSaveItemSize, '\0');
    PutText(record, SaveItem::kFolderOffset, SaveItem::kFolderUnits, conversionFolder);
    PutText(record, SaveItem::kTargetOffset, SaveItem::kTargetUnits, target);
    PutUInt32(record, SaveItem::kFormatOffset, quint32(format));
    return record;
}
