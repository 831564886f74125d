#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// A throwaway Dovecot IMAP server on free ports of 127.0.0.1, run by the test as its own
// child process in a private folder and ended by the test alone. With TLS it serves STARTTLS
// on one port and implicit TLS on another, with a certificate signed by a private authority
// made for it.
class DovecotServer
{
public:
    static constexpr char kUser[] = "tester";
    static constexpr char kPassword[] = "s3cret";

    explicit DovecotServer(bool tls);
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // Empty on success, else why the server could not be started.
    QString Start();
    void Stop();

    // A port of 127.0.0.1 that nobody listens on at the moment of asking.
    static int UnusedPort();

    int PlainPort() const { return m_plainPort; }
    int TlsPort() const { return m_tlsPort; }
    // The private authority's certificate, which nobody trusts unless told to.
    QString CaFile() const { return m_folder + QStringLiteral("/ca.pem"); }
    QString Log() const;

    // A message read back over IMAP by the curl program, as the server hands it out.
    QByteArray Fetch(const QByteArray& encodedMailbox, int uid) const;
    // The user's mailboxes as the server's own tool names them (UTF-8).
    QStringList Mailboxes() const;
    // The messages of all the user's mailboxes, as the server's own tool counts them; -1 when it can't.
    int MessageCount() const;

private:
    bool WriteFiles(QString& error);
    bool MakeCertificates(QString& error) const;
    bool WaitForPort(int port) const;
    QByteArray RunTool(const QString& program, const QStringList& arguments) const;

    bool m_tls = false;
    QString m_folder;
    int m_plainPort = 0;
    int m_tlsPort = 0;
    std::unique_ptr<QProcess> m_process;
};
