// The IMAP client against a real Dovecot started by the test: both ways of TLS, logins that
// must fail, servers that must be refused before a login is sent, and uploads read back.
#include "CImapClient.h"
#include "DovecotServer.h"
#include "ImapMailboxName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <memory>
#include <ostream>
#include <sys/prctl.h>

using Attempt = CImapClient::ConnectAttempt;
using End = CImapClient::AttemptEnd;

// Googletest prints a value in a failed check through a PrintTo it finds by argument lookup; this
// one writes an attempt as its way of TLS and how it ended.
void PrintTo(const Attempt& attempt, std::ostream* out)
{
    // Indexed by the end's integer value, so the names must stay in the order of AttemptEnd's
    // values, one per value.
    static const char* const ends[] = {"reached", "no greeting", "certificate not trusted", "timed out", "failed"};
    *out << (attempt.implicitTls ? "implicit TLS " : "STARTTLS ") << ends[int(attempt.end)];
}

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
// Only a hang reaches it: the way of TLS is found without waiting out any time limit.
constexpr int kOnlyAHangMs = 60000;
// Expected attempts: a plain connection that was upgraded with STARTTLS and reached the server.
const Attempt kStartTls{false, End::Reached};
// A plain connection that got no greeting, which is what an implicit TLS port gives, since it
// waits for the client's TLS hello first.
const Attempt kSilentStartTls{false, End::NoGreeting};
const Attempt kImplicit{true, End::Reached};

// Built with CRLF line ends and holding what a careless path would alter: 8-bit UTF-8 text, a line
// starting with "From ", a line of a lone dot and trailing blanks; the tests compare what comes
// back byte for byte against it.
QByteArray Message(const QByteArray& subject)
{
    return "From: Ana <ana@example.com>\r\nTo: bo@example.com\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\nGrüße aus Köln\r\nFrom here on, a line that mbox would quote.\r\n"
           ".\r\n  trailing blanks  \r\n";
}

// A relay in front of a server that holds each connection for a while before passing anything
// on, as a plain server that looks up its client's name before it greets.
const char* const kSlowRelay = R"(
import socket, sys, threading, time
upstream, delay = int(sys.argv[1]), float(sys.argv[2])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
def pipe(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(client):
    time.sleep(delay)
    server = socket.create_connection(("127.0.0.1", upstream))
    threading.Thread(target=pipe, args=(client, server), daemon=True).start()
    pipe(server, client)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
)";

// One TLS server serves every test of the suite, so mailboxes and their UIDs carry over between
// tests; each test appends to a mailbox of its own, so the UIDs it expects start at 1.
class ImapClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<DovecotServer>(true);
        // A failed start is kept rather than asserted here, so SetUp can fail each test with the
        // reason.
        s_startError = s_server->Start();
    }

    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override { ASSERT_TRUE(s_startError.isEmpty()) << qPrintable(s_startError); }

    // Uses EXPECT rather than ASSERT because googletest's ASSERT macros only work in functions
    // returning void; on failure the client still comes back and the caller's next check fails
    // with its error text.
    static std::unique_ptr<CImapClient> LoggedIn(int port, CImapClient::TlsFirst first = CImapClient::TlsFirst::ByPort)
    {
        auto client = std::make_unique<CImapClient>();
        client->SetCaFile(s_server->CaFile());
        client->SetConnectTimeout(kOnlyAHangMs);
        EXPECT_TRUE(client->Connect(kHost, port, first)) << qPrintable(client->LastErrorText());
        EXPECT_TRUE(client->Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)))
            << qPrintable(client->LastErrorText());
        return client;
    }

    // The plain port is given all the time a loaded machine needs to greet, so that the attempts
    // seen are the same on any machine; the implicit TLS port keeps the real wait, as its silence
    // is what the client must tell apart.
    static void GreetingWaitFor(CImapClient& client, int port)
    {
        if (port == s_server->PlainPort())
            client.SetGreetingWaitForTests(kOnlyAHangMs);
    }

    static inline std::unique_ptr<DovecotServer> s_server;
    static inline QString s_startError;
};

} // namespace

// Each refused host holds something beyond a bare name or address: a path, a user part, a query, a
// fragment, a blank, a port, a backslash, a percent escape, a line break, a leading dash or
// brackets around a non-address.
TEST(ImapClientInput, HostsAndPortsThatCouldChangeTheRequestAreRefused)
{
    const char* refused[] = {"",
                             "mail.example.com/INBOX",
                             "user@mail.example.com",
                             "mail?x",
                             "mail#x",
                             "mail example.com",
                             "mail.example.com:25",
                             "mail\\x",
                             "mail%2Fx",
                             "mail\r\nx",
                             "-mail",
                             "[mail]"};
    for (const char* host : refused) {
        CImapClient client;
        EXPECT_FALSE(client.Connect(QString::fromUtf8(host), 993)) << host;
        EXPECT_FALSE(client.LastErrorText().isEmpty());
    }
    // IsAcceptableHost is asked directly, as connecting to these names would need servers: plain
    // names, IPv4, IPv6 with or without brackets, a non-ASCII name and an underscore all pass.
    for (const char* host : {"mail.example.com", "127.0.0.1", "::1", "[::1]", "münchen.example", "mail_1.local"})
        EXPECT_TRUE(CImapClient::IsAcceptableHost(QString::fromUtf8(host))) << host;
    // Ports at and beyond both ends of the 16-bit range; localhost itself is an acceptable host,
    // so only the port can be the reason.
    for (int port : {0, -1, 65536, 100000}) {
        CImapClient client;
        EXPECT_FALSE(client.Connect(QStringLiteral("localhost"), port)) << port;
    }
}

// Modified UTF-7 keeps printable ASCII, writes & as &-, and carries other characters as UTF-16 in
// base64 between & and -, with , for /. E.g. ü is U+00FC, bytes 00 FC, base64 APw, so Entwürfe
// becomes Entw&APw-rfe; 😀 is the pair D83D DE00, giving &2D3eAA-; the tab becomes &AAk-.
TEST(ImapClientInput, MailboxNamesAreModifiedUtf7)
{
    struct Case
    {
        const char* name;
        const char* encoded;
    };
    const Case cases[] = {
        {"INBOX", "INBOX"},
        {"Tom & Jerry", "Tom &- Jerry"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"😀", "&2D3eAA-"},
        {"a\tb", "a&AAk-b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeImapMailboxName(QString::fromUtf8(c.name)), QByteArray(c.encoded)) << c.name;
    // Quoting wraps the text in double quotes and puts a backslash before each " and \.
    EXPECT_EQ(QuoteImapString("a \"b\" \\c"), QByteArray("\"a \\\"b\\\" \\\\c\""));
}

// INBOX is appended to only here on the shared server, so the two messages are UIDs 1 and 2, read
// back by the server's own fetch after the client has gone.
TEST_F(ImapClientTest, LoginWithStartTlsAndMessagesComeBackByteForByte)
{
    auto client = LoggedIn(s_server->PlainPort());
    ASSERT_TRUE(client->IsLoggedIn());
    EXPECT_FALSE(client->ImplicitTls());
    ASSERT_TRUE(client->AppendMessage(QStringLiteral("INBOX"), Message("first")))
        << qPrintable(client->LastErrorText());
    ASSERT_TRUE(client->AppendMessage(QStringLiteral("INBOX"), Message("second")));
    client->Disconnect();
    EXPECT_EQ(s_server->Fetch("INBOX", 1), Message("first"));
    EXPECT_EQ(s_server->Fetch("INBOX", 2), Message("second"));
}

// A plain server greets at once, an implicit TLS port waits for the client's hello: the client
// tells them apart by the greeting instead of waiting out the time limit on the wrong way.
TEST_F(ImapClientTest, EachWayOfTlsIsFoundAtOnceAndUploadsShareOneConnection)
{
    // Each case lists the attempts Connect must make, in order; the last one is the one that
    // reached the server.
    const struct
    {
        const char* name;
        int port;
        CImapClient::TlsFirst first;
        QList<Attempt> attempts;
    } cases[] = {
        {"STARTTLS port", s_server->PlainPort(), CImapClient::TlsFirst::ByPort, {kStartTls}},
        {"implicit TLS on a port other than 993",
         s_server->TlsPort(),
         CImapClient::TlsFirst::ByPort,
         {kSilentStartTls, kImplicit}},
        {"implicit TLS asked for, as on 993", s_server->TlsPort(), CImapClient::TlsFirst::Implicit, {kImplicit}},
        {"implicit TLS asked of a STARTTLS port",
         s_server->PlainPort(),
         CImapClient::TlsFirst::Implicit,
         {{true, End::Failed}, kStartTls}},
    };
    // Every case appends four messages to Ways, which only this test uses, so case k's last
    // message is UID 4k: 4, 8, 12, 16.
    int uid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CImapClient client;
        client.SetCaFile(s_server->CaFile());
        client.SetConnectTimeout(kOnlyAHangMs);
        GreetingWaitFor(client, c.port);
        ASSERT_TRUE(client.Connect(kHost, c.port, c.first)) << qPrintable(client.LastErrorText());
        EXPECT_EQ(client.Attempts(), c.attempts);
        // One connection per attempt and none besides.
        EXPECT_EQ(client.ConnectionsOpened(), c.attempts.size());
        EXPECT_EQ(client.ImplicitTls(), c.attempts.last().implicitTls);
        ASSERT_TRUE(client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)));
        // The first message makes the mailbox; the rest go over the login's connection.
        ASSERT_TRUE(client.AppendMessage(QStringLiteral("Ways"), Message(c.name)))
            << qPrintable(client.LastErrorText());
        const int opened = client.ConnectionsOpened();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(client.AppendMessage(QStringLiteral("Ways"), Message(c.name)));
        EXPECT_EQ(client.ConnectionsOpened(), opened);
        client.Disconnect();
        EXPECT_EQ(s_server->Fetch("Ways", uid += 4), Message(c.name));
    }
}

// Silence for a second is taken for an implicit TLS port, but a plain server that greets later
// still gets its STARTTLS connection once implicit TLS is refused.
TEST_F(ImapClientTest, APlainServerThatGreetsLateIsReachedWithStartTls)
{
    // A python3 relay in front of the plain port that waits 2.5 seconds before connecting on,
    // longer than the second of silence the client takes for implicit TLS; with no test greeting
    // wait set, the client gives up on the plain greeting, tries implicit TLS and must still end
    // with STARTTLS.
    QProcess relay;
    // Runs in the child before exec: the kernel sends the relay SIGTERM when its parent dies, so a
    // test that crashes leaves no relay running.
    relay.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    relay.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kSlowRelay),
                                            QString::number(s_server->PlainPort()), QStringLiteral("2.5")});
    // The script binds port 0, so the system picks a free port, and prints it flushed as its first
    // line.
    ASSERT_TRUE(relay.waitForReadyRead(kOnlyAHangMs)) << relay.readAllStandardError().constData();
    const int port = relay.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    CImapClient client;
    client.SetCaFile(s_server->CaFile());
    client.SetConnectTimeout(kOnlyAHangMs);
    ASSERT_TRUE(client.Connect(kHost, port)) << qPrintable(client.LastErrorText());
    EXPECT_FALSE(client.ImplicitTls());
    // However long the machine took to give up on the first greeting, STARTTLS was reached last.
    EXPECT_EQ(client.Attempts().last(), kStartTls);
    // How many attempts came first depends on the machine's speed, so only the last one and the
    // absence of a reached implicit TLS are checked.
    EXPECT_FALSE(client.Attempts().contains(kImplicit));
    relay.kill();
    relay.waitForFinished(kOnlyAHangMs);
}

TEST_F(ImapClientTest, AnUntrustedCertificateFailsAtOnceWithItsOwnReasonBeforeAnyLogin)
{
    // Neither way of TLS is tried again after a certificate nobody trusts: the other way meets
    // the same certificate.
    const struct
    {
        const char* name;
        int port;
        CImapClient::TlsFirst first;
        QList<Attempt> attempts;
    } cases[] = {
        {"STARTTLS", s_server->PlainPort(), CImapClient::TlsFirst::ByPort, {{false, End::CertificateNotTrusted}}},
        {"implicit TLS", s_server->TlsPort(), CImapClient::TlsFirst::Implicit, {{true, End::CertificateNotTrusted}}},
        {"implicit TLS on a port other than 993",
         s_server->TlsPort(),
         CImapClient::TlsFirst::ByPort,
         {kSilentStartTls, {true, End::CertificateNotTrusted}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared server's log grows over the suite; only what this case adds is checked.
        const qsizetype logBefore = s_server->Log().size();
        CImapClient client; // the system's store does not know the test's private authority
        client.SetConnectTimeout(kOnlyAHangMs);
        GreetingWaitFor(client, c.port);
        EXPECT_FALSE(client.Connect(kHost, c.port, c.first));
        EXPECT_EQ(client.Attempts(), c.attempts);
        EXPECT_TRUE(client.CertificateNotTrusted());
        EXPECT_TRUE(client.LastErrorText().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
            << qPrintable(client.LastErrorText());
        EXPECT_FALSE(client.LastErrorText().contains(QLatin1Char(';'))) << qPrintable(client.LastErrorText());
        EXPECT_FALSE(client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)));
        const QString log = s_server->Log().mid(logBefore);
        // Fails when the log mentions auth and has no "no auth attempts" line; that line holds the
        // word but records that no login was tried.
        EXPECT_FALSE(log.contains(QStringLiteral("auth")) && !log.contains(QStringLiteral("no auth attempts")))
            << qPrintable(log);
    }
    // A server that is not there is no certificate problem.
    CImapClient down;
    // Nothing listens on this port, so the connection is refused and no certificate is ever seen.
    EXPECT_FALSE(down.Connect(kHost, DovecotServer::UnusedPort()));
    EXPECT_FALSE(down.CertificateNotTrusted());
}

// The authorities OpenSSL trusts through its environment, as a user adds their company's one.
TEST_F(ImapClientTest, AnAuthorityNamedBySslCertFileOrSslCertDirIsTrusted)
{
    const QString folder = s_server->CaFile() + QStringLiteral(".d");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(s_server->CaFile(), folder + QStringLiteral("/company.pem")));
    // OpenSSL looks up a directory's certificates through hash-named links that openssl rehash
    // makes; without them SSL_CERT_DIR would find nothing.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), folder}), 0);
    const struct
    {
        const char* variable;
        QString value;
    } cases[] = {{"SSL_CERT_FILE", s_server->CaFile()}, {"SSL_CERT_DIR", folder}};
    int uid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        // qgetenv gives a null array when the variable is unset, which isNull below tells apart
        // from one set empty.
        const QByteArray before = qgetenv(c.variable);
        qputenv(c.variable, QFile::encodeName(c.value));
        CImapClient client;
        client.SetConnectTimeout(kOnlyAHangMs);
        // Each step runs only if the one before succeeded, so the error text is the first
        // failure's.
        const bool connected = client.Connect(kHost, s_server->PlainPort());
        const bool loggedIn =
            connected && client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword));
        const bool appended = loggedIn && client.AppendMessage(QStringLiteral("Company"), Message(c.variable));
        const QString error = client.LastErrorText();
        // The variable is put back before any ASSERT, since a failing ASSERT returns from the test
        // and would leave it set for the tests after.
        if (before.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, before);
        ASSERT_TRUE(appended) << qPrintable(error);
        // Company is used only here, so the two cases' messages are UIDs 1 and 2.
        EXPECT_EQ(s_server->Fetch("Company", ++uid), Message(c.variable));
    }
}

// By the encoding above, ü and 台北 become base64 runs, & becomes &-, and the quotes and blanks stay
// as they are, giving the encoded name below; Mailboxes lists names decoded to UTF-8.
TEST_F(ImapClientTest, MissingMailboxesAreCreatedUnderTheirNonAsciiNames)
{
    auto client = LoggedIn(s_server->PlainPort());
    const QString name = QStringLiteral("Entwürfe 台北 \"quoted\" & more");
    ASSERT_TRUE(client->AppendMessage(name, Message("into a new mailbox"))) << qPrintable(client->LastErrorText());
    ASSERT_TRUE(client->AppendMessage(name, Message("into it again")));
    EXPECT_TRUE(s_server->Mailboxes().contains(name)) << qPrintable(s_server->Mailboxes().join(QLatin1Char('|')));
    const QByteArray encoded("Entw&APw-rfe &U,BTFw- \"quoted\" &- more");
    EXPECT_EQ(s_server->Fetch(encoded, 1), Message("into a new mailbox"));
    EXPECT_EQ(s_server->Fetch(encoded, 2), Message("into it again"));
}

// Slashes in the asked-for name become the server's '.' separator, and a '.' inside a level, as in
// "Mr. Smith", is written as '_' so it does not start a level of its own.
TEST_F(ImapClientTest, LevelsOfTheNameFollowTheServersSeparator)
{
    auto client = LoggedIn(s_server->PlainPort());
    ASSERT_EQ(client->Separator(), '.') << "Dovecot's Maildir++ default";
    ASSERT_TRUE(client->AppendMessage(QStringLiteral("Archive/2011/Mr. Smith"), Message("nested")))
        << qPrintable(client->LastErrorText());
    EXPECT_TRUE(s_server->Mailboxes().contains(QStringLiteral("Archive.2011.Mr_ Smith")))
        << qPrintable(s_server->Mailboxes().join(QLatin1Char('|')));
    EXPECT_EQ(s_server->Fetch("Archive.2011.Mr_ Smith", 1), Message("nested"));
}

// The client must refuse a server without TLS, and Dovecot's log must show that the client left
// without authenticating and sent no login.
TEST(ImapClientWithoutTls, AServerWithoutTlsIsRefusedBeforeAnyLoginIsSent)
{
    DovecotServer server(false);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    CImapClient client;
    client.SetConnectTimeout(kOnlyAHangMs);
    EXPECT_FALSE(client.Connect(kHost, server.PlainPort()));
    EXPECT_FALSE(client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)));
    const QString log = server.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("no auth attempts"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("Login:"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("auth failed"))) << qPrintable(log);
}

// A server of its own: after a failed login Dovecot delays every later login from the address.
TEST(ImapClientWrongPassword, AWrongPasswordFailsTheLoginAndIsNotInTheErrorText)
{
    DovecotServer server(true);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    CImapClient client;
    client.SetCaFile(server.CaFile());
    client.SetConnectTimeout(kOnlyAHangMs);
    ASSERT_TRUE(client.Connect(kHost, server.PlainPort())) << qPrintable(client.LastErrorText());
    EXPECT_FALSE(client.Login(QLatin1String(DovecotServer::kUser), QStringLiteral("wrong-secret")));
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_TRUE(client.LastErrorText().contains(QStringLiteral("Login denied"))) << qPrintable(client.LastErrorText());
    // The text never carries the password that was given.
    EXPECT_FALSE(client.LastErrorText().contains(QStringLiteral("wrong-secret")));
    EXPECT_FALSE(client.AppendMessage(QStringLiteral("INBOX"), Message("never")));
    // "Password mismatch" in Dovecot's log shows the password reached the server and was refused
    // there, not by the client.
    EXPECT_TRUE(server.Log().contains(QStringLiteral("Password mismatch"))) << qPrintable(server.Log());
}
