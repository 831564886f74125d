/*
 * Drives a separate writer program over a local socket. Launch ends any earlier writer, starts a
 * new one with a fresh window name as its only argument and connects to the socket path derived
 * from that name. Start then sends the open-store command, and SelectFolder and SaveItem send
 * further commands; each command is a fixed-size record with zero-filled text fields. BeginCommand
 * sends a command and FinishCommand waits for its answer, with at most one command pending. Frames
 * that arrive outside such a wait go through ReadAvailable. Progress goes to the optional status
 * sink and failures to SetErrorText.
 */
#include "CPstEngineLink.h"

#include "AppFolder.h"
#include "NewGuidName.h"
#include "TempFolder.h"
#include "WriterLinkProtocol.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

#include <utility>

// By default this category logs warnings and above.
Q_LOGGING_CATEGORY(lcWriterLink, "olm.output.writerlink", QtWarningMsg)

namespace {

const QString kUnableToOpen = QStringLiteral("Unable to open outlook engne");
const QString kCannotCommunicate = QStringLiteral("Can not comunicate with service");
const QString kTextTooLong = QStringLiteral("A text is too long for the writer");
// Any folder path that starts with this text is sent as this text followed by one backslash.
const QString kAddressBook = QStringLiteral("All AddressBook Contacts");

// The writer gets half a second to come up, then four looks for its socket one second apart.
constexpr int kFirstLookDelayMs = 500;
constexpr int kConnectAttempts = 4;
constexpr int kConnectRetryMs = 1000;
// This value also caps each single wait for writing or reading inside WaitForAnswer, so the socket
// state and deadline are checked again at least every half second.
constexpr int kConnectWaitMs = 500;
constexpr int kStartWaitMs = 5000;
// Terminate and kill each wait up to this long, so ending a stuck writer takes at most about 6 s.
constexpr int kKillWaitMs = 3000;

// A function-local static, created on first use and empty by default.
CPstEngineLink::LookPause& LookPauseOfTests()
{
    static CPstEngineLink::LookPause pause;
    return pause;
}

// When a test hook is installed it replaces the sleep and receives the pause length, the socket
// path and the writer process, so a test can act during the pause.
void PauseBeforeLook(int milliseconds, const QString& socketPath, const QProcess& writer)
{
    if (const CPstEngineLink::LookPause& pause = LookPauseOfTests())
        pause(milliseconds, socketPath, writer);
    else
        QThread::msleep(milliseconds);
}

} // namespace

// Passing an empty function restores the plain sleep.
void CPstEngineLink::SetLookPauseForTests(LookPause pause)
{
    LookPauseOfTests() = std::move(pause);
}

CPstEngineLink::CPstEngineLink() = default;

CPstEngineLink::~CPstEngineLink()
{
    // The writer finishes its store on the close frame; an orphaned writer would hold it open.
    if (m_process && m_process->state() != QProcess::NotRunning)
        CloseEngine();
    EndWriterProcess();
}

// With no path set, the writer program is looked for in the application folder.
QString CPstEngineLink::ProgramPath() const
{
    return m_programPath.isEmpty() ? GetAppFolder() + WriterLink::WriterProgramName() : m_programPath;
}

// Each field is checked before writing, and `&&` stops at the first text that does not fit, so
// later fields stay zero. The flag is written regardless, so the caller must check `fits` before
// sending.
QByteArray CPstEngineLink::OpenStoreRecord(const QString& destinationFolder, const QString& storeName,
                                           const QString& third, const QString& fourth, quint8 flag, bool& fits)
{
    using namespace WriterLink::OpenStore;
    QByteArray record(WriterLink::kOpenStoreSize, '\0');
    fits = WriterLink::PutText(record, kFolderOffset, kFolderUnits, destinationFolder) &&
           WriterLink::PutText(record, kFileNameOffset, kFileNameUnits, storeName) &&
           WriterLink::PutText(record, kThirdOffset, kThirdUnits, third) &&
           WriterLink::PutText(record, kFourthOffset, kFourthUnits, fourth);
    record[kFlagOffset] = char(flag);
    return record;
}

// The path goes through StoreFolderPath first; the kind is written even when the path does not
// fit.
QByteArray CPstEngineLink::SelectFolderRecord(const QString& folderPath, int folderKind, bool& fits)
{
    using namespace WriterLink::SelectFolder;
    QByteArray record(WriterLink::kSelectFolderSize, '\0');
    fits = WriterLink::PutText(record, kPathOffset, kPathUnits, StoreFolderPath(folderPath));
    WriterLink::PutUInt32(record, kKindOffset, quint32(folderKind));
    return record;
}

QByteArray CPstEngineLink::SaveItemRecord(const QString& conversionFolder, const QString& targetPath, int format,
                                          bool& fits)
{
    using namespace WriterLink::SaveItem;
    QByteArray record(WriterLink::kSaveItemSize, '\0');
    fits = WriterLink::PutText(record, kFolderOffset, kFolderUnits, conversionFolder) &&
           WriterLink::PutText(record, kTargetOffset, kTargetUnits, targetPath);
    WriterLink::PutUInt32(record, kFormatOffset, quint32(format));
    return record;
}

// For example, "All AddressBook Contacts\Friends" becomes "All AddressBook Contacts\".
QString CPstEngineLink::StoreFolderPath(const QString& folderPath)
{
    if (folderPath.startsWith(kAddressBook))
        return kAddressBook + QLatin1Char('\\');
    return folderPath;
}

// An open-store record that does not fit is refused before any launch. A writer that is still
// running is closed first, so no writer is left running after the refusal.
bool CPstEngineLink::Start(const QString& destinationFolder, const QString& storeName, const QString& third,
                           const QString& fourth, quint8 flag)
{
    bool fits = false;
    const QByteArray record = OpenStoreRecord(destinationFolder, storeName, third, fourth, flag, fits);
    if (!fits) {
        if (m_process && m_process->state() != QProcess::NotRunning)
            CloseEngine();
        EndWriterProcess();
        m_strWindowName = QStringLiteral("<GUID>") + NewGuidName();
        SetErrorText(kTextTooLong);
        return false;
    }
    if (!Launch())
        return false;
    Status(QStringLiteral("Communicating with outlook service "));
    return SendCommand(WriterLink::kOpenStore, record);
}

// Fails with an error text when the program is missing or not executable, when the private folder
// cannot be made, when the writer does not start within 5 s, or when no connection is made.
bool CPstEngineLink::Launch()
{
    // A process object owns its child: the writer of an earlier start is ended here, not orphaned.
    if (m_process && m_process->state() != QProcess::NotRunning)
        CloseEngine();
    EndWriterProcess();

    const QString program = ProgramPath();
    // A new window name is drawn for every launch, and the socket path is derived from it.
    m_strWindowName = QStringLiteral("<GUID>") + NewGuidName();
    const QFileInfo programFile(program);
    if (!programFile.isFile() || !programFile.isExecutable()) {
        qCInfo(lcWriterLink) << "no writer program at" << program;
        SetErrorText(kUnableToOpen);
        return false;
    }

    // The writer's socket and the hand-off files live in this process's private folder, which the
    // writer takes from its environment.
    const QString privateFolder = GetTempFolderPath();
    // An empty path means the private folder could not be made.
    if (privateFolder.isEmpty()) {
        SetErrorText(QStringLiteral("The private temporary folder cannot be made"));
        return false;
    }
    const QProcessEnvironment environment = HelperEnvironment();

    Status(QStringLiteral("Saving Type: Pst File"));
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setProcessEnvironment(environment);
    m_process->setArguments({m_strWindowName});
    // The writer gets no standard input, and its output goes to this process's channels.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start();
    // The process object is dropped when the writer does not start, so WriterEnded and HasEnded
    // then see no process.
    if (!m_process->waitForStarted(kStartWaitMs)) {
        qCInfo(lcWriterLink) << "the writer did not start:" << m_process->errorString();
        m_process.reset();
        SetErrorText(kUnableToOpen);
        return false;
    }

    PauseBeforeLook(kFirstLookDelayMs, WriterLink::WriterSocketPath(m_strWindowName), *m_process);
    Status(QStringLiteral("Trying to connect to outlook Services"));
    if (!ConnectToWriter()) {
        Status(QStringLiteral("Can not comunicate with outlook service"));
        SetErrorText(kCannotCommunicate);
        return false;
    }
    Status(QStringLiteral("Connected to outlook service"));
    return true;
}

bool CPstEngineLink::SelectFolder(const QString& folderPath, int folderKind)
{
    bool fits = false;
    const QByteArray record = SelectFolderRecord(folderPath, folderKind, fits);
    if (!fits) {
        SetErrorText(kTextTooLong);
        return false;
    }
    return SendCommand(WriterLink::kSelectFolder, record);
}

bool CPstEngineLink::SaveItem(const QString& conversionFolder, const QString& targetPath, int format)
{
    return SendSaveItem(conversionFolder, targetPath, format) && AwaitSaveItem();
}

bool CPstEngineLink::SendSaveItem(const QString& conversionFolder, const QString& targetPath, int format)
{
    bool fits = false;
    const QByteArray record = SaveItemRecord(conversionFolder, targetPath, format, fits);
    if (!fits) {
        SetErrorText(kTextTooLong);
        return false;
    }
    return BeginCommand(WriterLink::kSaveItem, record);
}

bool CPstEngineLink::AwaitSaveItem()
{
    return FinishCommand();
}

// An empty window name means no launch has happened, so there is nothing to close. Whatever the
// outcome, the process is ended afterwards, being terminated if it ignored the close frame.
void CPstEngineLink::CloseEngine()
{
    if (m_strWindowName.isEmpty())
        return;
    // A connected socket is reused. Otherwise a new connection is tried only while the writer
    // still runs.
    const bool connected =
        (m_socket && m_socket->state() == QLocalSocket::ConnectedState) || (!WriterEnded() && ConnectToWriter());
    if (connected) {
        m_socket->write(WriterLink::EncodeFrame(WriterLink::kClose, QByteArray()));
        m_socket->waitForBytesWritten(kConnectWaitMs);
        if (m_process && !m_process->waitForFinished(m_closeTimeoutMs))
            qCWarning(lcWriterLink) << "the writer did not end after the close frame";
    }
    EndWriterProcess();
}

void CPstEngineLink::Status(const QString& text) const
{
    if (m_statusSink)
        m_statusSink(text);
}

// No process: never started, or closed. Either way there is nothing to look for.
bool CPstEngineLink::WriterEnded() const
{
    if (!m_process)
        return true;
    // A zero-length wait lets a writer that has exited, but whose end has not yet been noticed,
    // count as ended without blocking.
    return m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0);
}

// In the worst case it spends 4 connect waits of 500 ms and 3 pauses of 1000 ms. Together with
// Launch's first 500 ms that is about 5.5 s before giving up.
bool CPstEngineLink::ConnectToWriter()
{
    const QString path = WriterLink::WriterSocketPath(m_strWindowName);
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        // A writer that has ended will never open its socket.
        if (attempt > 0 && !WriterEnded())
            PauseBeforeLook(kConnectRetryMs, path, *m_process);
        if (WriterEnded())
            break;
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(path);
        if (socket->waitForConnected(kConnectWaitMs)) {
            m_socket = std::move(socket);
            m_reader.Clear();
            // The socket is the connection's context, so the handler goes away with the socket.
            QObject::connect(m_socket.get(), &QLocalSocket::readyRead, m_socket.get(), [this] { ReadAvailable(); });
            return true;
        }
    }
    qCInfo(lcWriterLink) << "no writer listens at" << path;
    return false;
}

// Unlike WriterEnded, this is false when there is no process, so exit details are reported only
// for a writer that actually ran.
bool CPstEngineLink::HasEnded() const
{
    return m_process && WriterEnded();
}

// Why no command reaches the writer: it has ended, or it does not answer.
void CPstEngineLink::SetUnreachableError()
{
    // A writer that broke the connection is often just ending: give it a moment to be seen so.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(kConnectWaitMs);
    if (!HasEnded()) {
        SetErrorText(kCannotCommunicate);
        return;
    }
    // A writer that exited with, for example, status 3 reports "ended with status 3".
    SetErrorText(m_process->exitStatus() == QProcess::CrashExit
                     ? QStringLiteral("The writer program ended unexpectedly")
                     : QStringLiteral("The writer program ended with status %1").arg(m_process->exitCode()));
}

bool CPstEngineLink::SendCommand(quint32 number, const QByteArray& record)
{
    return BeginCommand(number, record) && FinishCommand();
}

// Sends the command; its answer is for FinishCommand. A command still waiting for its answer is
// finished first: the writer answers in order.
bool CPstEngineLink::BeginCommand(quint32 number, const QByteArray& record)
{
    // The earlier command's result is discarded here; any error text it set stays until
    // overwritten.
    if (m_nPendingCommand != 0)
        FinishCommand();
    const bool connected = m_socket && m_socket->state() == QLocalSocket::ConnectedState;
    if (m_strWindowName.isEmpty() || (!connected && !ConnectToWriter())) {
        SetUnreachableError();
        return false;
    }
    // Taking stray frames now, before m_awaitingAnswer is set, keeps them from being taken as this
    // command's answer.
    ReadAvailable();
    // Frames that come in meanwhile wait for FinishCommand, which takes them in order.
    m_awaitingAnswer = true;
    m_nPendingCommand = number;
    m_socket->write(WriterLink::EncodeFrame(number, record));
    m_socket->flush();
    return true;
}

bool CPstEngineLink::FinishCommand()
{
    if (m_nPendingCommand == 0) {
        SetErrorText(QStringLiteral("No command waits for an answer"));
        return false;
    }
    // The pending number is cleared before waiting, so a failed wait leaves no command pending.
    const quint32 number = std::exchange(m_nPendingCommand, 0);
    bool done = false;
    QString reason;
    const bool answered = m_socket && WaitForAnswer(done, reason);
    // Cleared before the trailing ReadAvailable so that frames behind the answer are processed
    // instead of only buffered.
    m_awaitingAnswer = false;
    if (!answered) {
        qCWarning(lcWriterLink) << "no answer to command" << number;
        DropConnection();
        SetUnreachableError();
        return false;
    }
    // The writer's own words: the summary tells the user why.
    if (!done)
        SetErrorText(reason.isEmpty() ? QStringLiteral("The writer program refused the command") : reason);
    // Replies that came in behind the answer.
    ReadAvailable();
    return done;
}

bool CPstEngineLink::WaitForAnswer(bool& done, QString& reason)
{
    // One deadline covers the whole wait, however many times the loop reads.
    const QDeadlineTimer deadline(m_commandTimeoutMs);
    for (;;) {
        if (m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), kConnectWaitMs)));
        m_reader.Append(m_socket->readAll());
        switch (m_reader.TakeUntilAnswer(m_replySink, done, reason)) {
        case CWriterFrameReader::Result::Answer:
            if (!done)
                qCInfo(lcWriterLink) << "the writer refused the command:" << reason;
            return true;
        case CWriterFrameReader::Result::Broken:
            qCWarning(lcWriterLink) << "the writer sent a frame that breaks the protocol";
            return false;
        case CWriterFrameReader::Result::NeedMore:
            break;
        }
        // Frames already buffered are checked before this exit, so an answer that arrived before a
        // disconnect still counts.
        if (m_socket->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        m_socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), kConnectWaitMs)));
    }
}

// While a command waits, frames are only buffered. Otherwise every complete answer has no command
// waiting for it and is dropped with a log, and a broken frame drops the connection.
void CPstEngineLink::ReadAvailable()
{
    if (!m_socket)
        return;
    m_reader.Append(m_socket->readAll());
    if (m_awaitingAnswer)
        return; // the command's own wait takes the frames
    for (;;) {
        bool done = false;
        QString reason;
        const CWriterFrameReader::Result result = m_reader.TakeUntilAnswer(m_replySink, done, reason);
        if (result == CWriterFrameReader::Result::NeedMore)
            return;
        if (result == CWriterFrameReader::Result::Broken) {
            qCWarning(lcWriterLink) << "the writer sent a frame that breaks the protocol";
            DropConnection();
            return;
        }
        qCInfo(lcWriterLink) << "dropped an answer to no command";
    }
}

// The process keeps running, and the next command reconnects through ConnectToWriter because the
// socket is no longer connected.
void CPstEngineLink::DropConnection()
{
    m_nPendingCommand = 0;
    m_awaitingAnswer = false;
    // Only aborted here: this may run inside one of the socket's own signals.
    if (m_socket)
        m_socket->abort();
    m_reader.Clear();
}

// The socket goes before the process. The writer then gets terminate, and after 3 s a kill, so
// this call ends only when the writer has stopped or both waits have expired.
void CPstEngineLink::EndWriterProcess()
{
    m_nPendingCommand = 0;
    m_awaitingAnswer = false;
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
    m_reader.Clear();
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(kKillWaitMs)) {
            m_process->kill();
            m_process->waitForFinished(kKillWaitMs);
        }
    }
    m_process.reset();
}
