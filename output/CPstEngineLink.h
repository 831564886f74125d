#pragma once

#include "CWriterFrameReader.h"
#include "CWriterLinkTarget.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLocalSocket;
class QProcess;

// The link to the writer program: starts it with a new title, connects to the local socket
// that the writer opens under that title, and drives it with one command frame at a time,
// each answered by one answer frame. Replies that the writer sends meanwhile (store size,
// names) go to the reply sink. The link owns the writer process: destroying the link ends it.
class CPstEngineLink : public CWriterLinkTarget
{
public:
    using StatusSink = std::function<void(const QString& text)>;
    using ReplySink = CWriterFrameReader::ReplySink;
    using LookPause = std::function<void(int milliseconds, const QString& socketPath, const QProcess& writer)>;

    CPstEngineLink();
    ~CPstEngineLink() override;
    CPstEngineLink(const CPstEngineLink&) = delete;
    CPstEngineLink& operator=(const CPstEngineLink&) = delete;

    bool Start(const QString& destinationFolder, const QString& storeName, const QString& third, const QString& fourth,
               quint8 flag) override;
    // Starts a new writer and connects to it without opening a store: for runs that only convert
    // items into files.
    bool Launch();
    bool SelectFolder(const QString& folderPath, int folderKind) override;
    bool SaveItem(const QString& conversionFolder, const QString& targetPath, int format) override;
    bool SendSaveItem(const QString& conversionFolder, const QString& targetPath, int format) override;
    bool AwaitSaveItem() override;
    void CloseEngine() override;
    QString LastError() const override { return m_strLastError; }
    bool HasEnded() const override;

    void SetErrorText(const QString& text) { m_strLastError = text; }
    // "<GUID>" and a GUID: the writer's title and the name of its socket; empty before Start.
    QString WindowName() const { return m_strWindowName; }

    // Progress of Start, for a status window; none by default.
    void SetStatusSink(StatusSink sink) { m_statusSink = std::move(sink); }
    // Where the writer's replies go (the main window's copy-data handler).
    void SetReplySink(ReplySink sink) { m_replySink = std::move(sink); }
    // The writer program; by default WriterLink::WriterProgramName() in the program's folder.
    void SetProgramPath(const QString& path) { m_programPath = path; }
    QString ProgramPath() const;
    // How long one command may take before the writer counts as gone.
    void SetCommandTimeout(int milliseconds) { m_commandTimeoutMs = milliseconds; }
    // How long a closed writer may take to end before it is killed.
    void SetCloseTimeout(int milliseconds) { m_closeTimeoutMs = milliseconds; }
    // A test hook for every link of the process: what it does in place of each pause before a
    // look for the writer's socket (a fake clock, or a wait until the writer listens, which a
    // loaded machine may put off past the real pauses). Empty: the real pauses.
    static void SetLookPauseForTests(LookPause pause);

    static QByteArray OpenStoreRecord(const QString& destinationFolder, const QString& storeName, const QString& third,
                                      const QString& fourth, quint8 flag, bool& fits);
    static QByteArray SelectFolderRecord(const QString& folderPath, int folderKind, bool& fits);
    static QByteArray SaveItemRecord(const QString& conversionFolder, const QString& targetPath, int format,
                                     bool& fits);
    // The address book's folders all go into its one top folder.
    static QString StoreFolderPath(const QString& folderPath);

private:
    void Status(const QString& text) const;
    bool ConnectToWriter();
    bool WriterEnded() const;
    bool SendCommand(quint32 number, const QByteArray& record);
    bool BeginCommand(quint32 number, const QByteArray& record);
    bool FinishCommand();
    bool WaitForAnswer(bool& done, QString& reason);
    void SetUnreachableError();
    void ReadAvailable();
    void DropConnection();
    void EndWriterProcess();

    QString m_strWindowName;
    QString m_strLastError;

    StatusSink m_statusSink;
    ReplySink m_replySink;
    QString m_programPath;
    int m_commandTimeoutMs = 120000;
    int m_closeTimeoutMs = 10000;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QLocalSocket> m_socket;
    CWriterFrameReader m_reader;
    bool m_awaitingAnswer = false;
    quint32 m_nPendingCommand = 0; // the command whose answer is still to come; 0: none
};
