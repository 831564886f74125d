/*
 * Starts the writer program as a child process and talks to it over a local socket using framed
 * commands. Start runs Launch before anything else, and SelectFolder and SaveItem need that
 * connection. Each command sends one zero-filled, fixed-size record and blocks until an answer
 * frame arrives. m_buffer holds unparsed bytes between commands. CloseEngine runs from the
 * destructor and before every launch; it sends a close frame, waits for the process and kills it
 * if needed, then drops the socket and the buffer.
 */
#include "WriterProgramLink.h"

#include "WriterLinkProtocol.h"

#include <QCoreApplication>
#include <QThread>
#include <QUuid>

using namespace WriterLink;

namespace {

// Each wait for more reply bytes may take up to 120 seconds before the command fails.
constexpr int kAnswerWaitMs = 120000;

} // namespace

WriterProgramLink::~WriterProgramLink()
{
    CloseEngine();
}

bool WriterProgramLink::Launch()
{
    CloseEngine();
    // A fresh title is made for each launch, and it is both the child's only argument and the
    // source of the socket path connected to below.
    const QString title = QStringLiteral("<GUID>") + QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    m_process.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + WriterProgramName(), {title});
    if (!m_process.waitForStarted(10000)) {
        m_lastError = QStringLiteral("the writer program does not start");
        return false;
    }
    // Tries up to 200 times, each a 1-second connect wait plus a 25 ms pause, to give the child
    // time to start listening.
    for (int attempt = 0; attempt < 200; ++attempt) {
        m_socket.connectToServer(WriterSocketPath(title));
        if (m_socket.waitForConnected(1000))
            return true;
        QThread::msleep(25);
    }
    m_lastError = QStringLiteral("the writer program does not listen");
    return false;
}

bool WriterProgramLink::Start(const QString& destinationFolder, const QString& storeName, const QString& third,
                              const QString& fourth, quint8 flag)
{
    if (!Launch())
        return false;
    // The record is zero-filled so that text units and fields left unset stay zero.
    QByteArray record(kOpenStoreSize, '\0');
    PutText(record, OpenStore::kFolderOffset, OpenStore::kFolderUnits, destinationFolder);
    PutText(record, OpenStore::kFileNameOffset, OpenStore::kFileNameUnits, storeName);
    PutText(record, OpenStore::kThirdOffset, OpenStore::kThirdUnits, third);
    PutText(record, OpenStore::kFourthOffset, OpenStore::kFourthUnits, fourth);
    record[OpenStore::kFlagOffset] = char(flag);
    return Command(kOpenStore, record);
}

bool WriterProgramLink::SelectFolder(const QString& folderPath, int folderKind)
{
    QByteArray record(kSelectFolderSize, '\0');
    PutText(record, SelectFolder::kPathOffset, SelectFolder::kPathUnits, folderPath);
    PutUInt32(record, SelectFolder::kKindOffset, quint32(folderKind));
    return Command(kSelectFolder, record);
}

bool WriterProgramLink::SaveItem(const QString& conversionFolder, const QString& targetPath, int format)
{
    QByteArray record(kSaveItemSize, '\0');
    PutText(record, SaveItem::kFolderOffset, SaveItem::kFolderUnits, conversionFolder);
    PutText(record, SaveItem::kTargetOffset, SaveItem::kTargetUnits, targetPath);
    PutUInt32(record, SaveItem::kFormatOffset, quint32(format));
    return Command(kSaveItem, record);
}

void WriterProgramLink::CloseEngine()
{
    if (m_socket.state() == QLocalSocket::ConnectedState) {
        // The close frame has an empty payload and is given up to 5 seconds to be written.
        m_socket.write(EncodeFrame(kClose, QByteArray()));
        m_socket.waitForBytesWritten(5000);
    }
    // The process gets up to 10 seconds to exit on its own before it is killed.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(10000))
        m_process.kill();
    m_socket.abort();
    // Clearing the buffer keeps bytes from the old process from being parsed as frames of the next
    // one.
    m_buffer.clear();
}

// Replies before the answer (store size, names) are not needed here and are passed over.
bool WriterProgramLink::Command(quint32 number, const QByteArray& record)
{
    if (m_socket.state() != QLocalSocket::ConnectedState) {
        m_lastError = QStringLiteral("the writer program is not connected");
        return false;
    }
    m_socket.write(EncodeFrame(number, record));
    for (;;) {
        quint32 frame = 0;
        QByteArray payload;
        // A negative result means the buffered bytes cannot be a frame, and 0 means more bytes are
        // needed.
        const int taken = TakeFrame(m_buffer, frame, payload);
        if (taken < 0 || (taken == 0 && !m_socket.waitForReadyRead(kAnswerWaitMs))) {
            m_lastError = QStringLiteral("the writer program does not answer");
            return false;
        }
        if (taken == 0) {
            m_buffer += m_socket.readAll();
            continue;
        }
        bool done = false;
        // Frames that are not answers, and answers that ReadAnswer rejects, are skipped and the
        // loop reads on, and done carries the answer's outcome.
        if (frame == kAnswer && ReadAnswer(payload, done, m_lastError))
            return done;
    }
}
