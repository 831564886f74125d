#pragma once

#include "CImapUploadTarget.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

typedef void CURL;

// An IMAP account over libcurl, always over TLS: implicit TLS ("imaps") on port 993, STARTTLS
// required on any other port; when the first way fails to connect, the other is tried once,
// unless the server's certificate was not trusted. A STARTTLS server greets as soon as it is
// reached while an implicit TLS port waits for the client's hello, so a first STARTTLS attempt
// that hears nothing for a second gives way to implicit TLS at once; it is made again, waiting
// as long as allowed, only when implicit TLS is refused in turn (a plain server that greets
// slowly). Certificates are always verified, against the authorities OpenSSL's SSL_CERT_FILE
// and SSL_CERT_DIR name, else the system's store. The user and password go to libcurl as
// options, never into a URL, and the password is kept nowhere but in libcurl's handle for the
// life of the login.
class CImapClient : public CImapUploadTarget
{
public:
    CImapClient();
    ~CImapClient() override;
    CImapClient(const CImapClient&) = delete;
    CImapClient& operator=(const CImapClient&) = delete;

    // Certificates are checked against this file instead of SSL_CERT_FILE or the system's store.
    void SetCaFile(const QString& path) { m_caFile = path; }
    // Limit for reaching the server: connection, TLS, greeting and login.
    void SetConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    // A test hook for every client made from here on: the limit it starts with, as a loaded
    // machine may need longer than the real one. 0: the real limit.
    static void SetDefaultConnectTimeoutForTests(int milliseconds);
    // A test hook: how long a connection may stay silent before it is taken for an implicit TLS
    // port. A loaded machine can take longer than the real second to start a server's greeting.
    void SetGreetingWaitForTests(int milliseconds) { m_greetingWaitMs = milliseconds; }
    // Called while a request waits on the server, so that a window stays painted; empty: none.
    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }

    enum class TlsFirst
    {
        ByPort,   // implicit TLS on 993, STARTTLS elsewhere
        Implicit, // as an "imaps" address asks
        StartTls, // as an "imap" address asks
    };

    // Reaches the server over TLS without logging in, the other way of TLS tried once when the
    // first fails. Refuses a host that is not a plain host name or address and a port outside
    // 1-65535.
    bool Connect(const QString& host, int port, TlsFirst first = TlsFirst::ByPort);
    // Logs in on the connected server.
    bool Login(const QString& user, const QString& password);
    bool IsLoggedIn() const { return m_loggedIn; }
    // Logs out and closes every connection.
    void Disconnect();
    // True when the connection runs TLS from its first byte.
    bool ImplicitTls() const { return m_implicitTls; }

    enum class AttemptEnd
    {
        Reached,
        NoGreeting, // a STARTTLS attempt that heard nothing from the server it reached
        CertificateNotTrusted,
        TimedOut,
        Failed,
    };
    struct ConnectAttempt
    {
        bool implicitTls = false;
        AttemptEnd end = AttemptEnd::Failed;
        bool operator==(const ConnectAttempt&) const = default;
    };
    // The attempts of the last Connect, in order.
    const QList<ConnectAttempt>& Attempts() const { return m_attempts; }
    // Connections opened to servers since this client was made.
    int ConnectionsOpened() const { return m_connectionsOpened; }

    // The levels of the mailbox name are separated by "/"; they are sent with the server's own
    // separator, which a level's name can't hold (it becomes "_" there).
    using CImapUploadTarget::AppendMessage;
    bool AppendMessage(const QString& mailbox, QIODevice& message) override;
    // The server's hierarchy separator as it answered after the login; 0 for a flat server.
    char Separator() const { return m_separator; }
    QString ServerMailboxName(const QString& mailbox) const;
    QString LastErrorText() const override { return m_lastError; }
    // The last Connect failed because the server's certificate is not trusted (or the trusted
    // authorities could not be read), not because the server could not be reached.
    bool CertificateNotTrusted() const { return m_certificateNotTrusted; }

    // A host name (letters, digits, ".", "-", "_") or an IP address, IPv6 with or without brackets.
    static bool IsAcceptableHost(const QString& host);

private:
    QByteArray Url(const QByteArray& encodedMailbox) const;
    bool ReachServer(bool implicitFirst);
    AttemptEnd Attempt(bool implicitTls, bool giveUpWithoutGreeting);
    bool Probe();
    void AskSeparator();
    bool Append(const QByteArray& encodedMailbox, QIODevice& message);
    bool Create(const QByteArray& encodedMailbox);
    bool Perform(const char* what);
    void PrepareRequest();
    void Fail(const QString& text);
    static size_t KeepResponse(char* data, size_t size, size_t count, void* user);
    static size_t ReadMessage(char* buffer, size_t size, size_t count, void* user);
    void KeepServerLine(const char* data, size_t size);
    bool GreetingOverdue();
    friend struct CImapClientCallbacks;

    CURL* m_curl = nullptr;
    QString m_caFile;
    int m_connectTimeoutMs = 15000;
    // A plain IMAP server greets as soon as the connection stands; an implicit TLS port stays
    // silent until the client's TLS hello. A second of silence tells them apart on any network.
    int m_greetingWaitMs = 1000;
    QByteArray m_host;
    int m_port = 0;
    bool m_implicitTls = false;
    bool m_connected = false;
    bool m_loggedIn = false;
    bool m_certificateNotTrusted = false;
    QList<ConnectAttempt> m_attempts;
    int m_connectionsOpened = 0;
    // While set, a request that has reached the server and heard nothing from it for a while ends.
    bool m_giveUpWithoutGreeting = false;
    bool m_serverSpoke = false;
    bool m_greetingMissing = false;
    QElapsedTimer m_requestTimer;
    std::function<void()> m_pump;
    QString m_lastError;
    QByteArray m_lastServerLine;
    int m_lastCode = 0;
    QByteArray m_response;
    char m_separator = '/';
    char m_errorBuffer[256] = {};
    QIODevice* m_upload = nullptr; // read from its start by each APPEND
};
