// A stand-in for the writer program, for the link's tests. It takes the title as its only
// argument, listens at the title's socket and answers commands as its environment says:
//   OLM_WRITER_DOUBLE_LISTEN_ON_SIGNAL=1  listens once it gets SIGUSR1, not at its start
//   OLM_WRITER_DOUBLE_ANSWERS    one answer per command, comma-separated, the last repeating:
//                                1 (done), 0 (refused), hang (no answer), kill (SIGKILL itself),
//                                short (an answer frame too short), drop (close the connection)
//   OLM_WRITER_DOUBLE_REPLIES    replies sent before each answer, "number:size,..."
//   OLM_WRITER_DOUBLE_LATE_REPLIES  replies sent after each answer, the same way
//   OLM_WRITER_DOUBLE_STORE_SIZE the size carried by a store-size reply
//   OLM_WRITER_DOUBLE_LOG        every frame received, raw, appended to this file
//   OLM_WRITER_DOUBLE_ANSWERED   a byte appended to this file once each answer has been sent
//   OLM_WRITER_DOUBLE_ARGS       the arguments, one a line
//   OLM_WRITER_DOUBLE_IGNORE_CLOSE=1  stays up after the close frame
// A save-item command that is answered done copies the conversion folder's "EmlFile.Eml" to
// its target file.
#include "WriterLinkProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QtEndian>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnListenSignal(int)
{
    const char byte = 'l';
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

QByteArray Env(const char* name)
{
    return qgetenv(name);
}

void AppendToFile(const QByteArray& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return;
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

QByteArray ReplyPayload(quint32 number, int size, int serial)
{
    QByteArray payload(size, '\0');
    if (number == WriterLink::kReplyStoreSize && size == 8)
        qToLittleEndian<quint64>(Env("OLM_WRITER_DOUBLE_STORE_SIZE").toULongLong(), payload.data());
    if (number == WriterLink::kReplyNames && size >= WriterLink::kReplyNamesSize) {
        WriterLink::PutText(payload, 0, 300, QStringLiteral("first-%1").arg(serial));
        WriterLink::PutText(payload, 600, 300, QStringLiteral("second-%1").arg(serial));
    }
    return payload;
}

class WriterDouble
{
public:
    explicit WriterDouble(const QString& title) : m_title(title)
    {
        m_answers = Env("OLM_WRITER_DOUBLE_ANSWERS").split(',');
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] { Accept(); });
    }

    bool Listen()
    {
        const QString path = WriterLink::WriterSocketPath(m_title);
        QLocalServer::removeServer(path);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        return m_server.listen(path);
    }

private:
    void Accept()
    {
        QLocalSocket* socket = m_server.nextPendingConnection();
        m_buffer.clear();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Read(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }

    void Read(QLocalSocket* socket)
    {
        m_buffer.append(socket->readAll());
        quint32 number = 0;
        QByteArray payload;
        while (WriterLink::TakeFrame(m_buffer, number, payload) == 1) {
            AppendToFile(Env("OLM_WRITER_DOUBLE_LOG"), WriterLink::EncodeFrame(number, payload));
            if (number == WriterLink::kClose) {
                if (Env("OLM_WRITER_DOUBLE_IGNORE_CLOSE") != "1")
                    QCoreApplication::exit(0);
                continue;
            }
            Answer(socket, number, payload);
        }
    }

    QByteArray NextAnswer()
    {
        const QByteArray answer = m_answers.value(qMin(m_commands, m_answers.size() - 1)).trimmed();
        ++m_commands;
        return answer.isEmpty() ? QByteArray("1") : answer;
    }

    void SendReplies(QLocalSocket* socket, const char* variable)
    {
        const QByteArray replies = Env(variable);
        if (replies.isEmpty())
            return;
        for (const QByteArray& reply : replies.split(',')) {
            const QList<QByteArray> parts = reply.split(':');
            const quint32 number = parts.value(0).toUInt();
            const int size = parts.value(1).toInt();
            socket->write(WriterLink::EncodeFrame(number, ReplyPayload(number, size, m_commands)));
        }
    }

    void Answer(QLocalSocket* socket, quint32 number, const QByteArray& record)
    {
        const QByteArray answer = NextAnswer();
        if (answer == "hang")
            return;
        if (answer == "kill")
            ::kill(::getpid(), SIGKILL);
        if (answer == "drop") {
            socket->disconnectFromServer();
            return;
        }
        SendReplies(socket, "OLM_WRITER_DOUBLE_REPLIES");
        if (answer == "short") {
            socket->write(WriterLink::EncodeFrame(WriterLink::kAnswer, QByteArray(2, '\1')));
            return;
        }
        const bool done = answer == "1";
        if (done && number == WriterLink::kSaveItem)
            WriteTarget(record);
        // A refusal says why, as the writer program does.
        socket->write(WriterLink::EncodeFrame(
            WriterLink::kAnswer,
            WriterLink::AnswerPayload(done, done ? QString() : QStringLiteral("Refused by the double"))));
        SendReplies(socket, "OLM_WRITER_DOUBLE_LATE_REPLIES");
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(-1)) {
        }
        AppendToFile(Env("OLM_WRITER_DOUBLE_ANSWERED"), "a");
    }

    static void WriteTarget(const QByteArray& record)
    {
        using namespace WriterLink::SaveItem;
        const QString target = WriterLink::GetText(record, kTargetOffset, kTargetUnits);
        if (target.isEmpty())
            return;
        QFile item(
            QDir(WriterLink::GetText(record, kFolderOffset, kFolderUnits)).filePath(WriterLink::ConversionFileName()));
        const QByteArray bytes = item.open(QIODevice::ReadOnly) ? item.readAll() : QByteArray("no item");
        QFile out(target);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
    }

    QString m_title;
    QLocalServer m_server;
    QByteArray m_buffer;
    QList<QByteArray> m_answers;
    int m_commands = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    AppendToFile(Env("OLM_WRITER_DOUBLE_ARGS"), arguments.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (arguments.size() != 1)
        return 2;
    WriterDouble writer(arguments.first());
    if (Env("OLM_WRITER_DOUBLE_LISTEN_ON_SIGNAL") != "1")
        return writer.Listen() ? app.exec() : 3;
    // The signal's handler only writes to a pipe; the event loop listens.
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0)
        return 3;
    QSocketNotifier signalled(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalled, &QSocketNotifier::activated, &app, [&writer, &signalled] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        signalled.setEnabled(false);
        if (!writer.Listen())
            QCoreApplication::exit(3);
    });
    std::signal(SIGUSR1, OnListenSignal);
    // A test blocks the signal for the start of its double, so that one sent early waits for this.
    sigset_t listenSignal;
    sigemptyset(&listenSignal);
    sigaddset(&listenSignal, SIGUSR1);
    ::pthread_sigmask(SIG_UNBLOCK, &listenSignal, nullptr);
    return app.exec();
}
