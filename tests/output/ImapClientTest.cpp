// The IMAP client against a real Dovecot started by the test: both ways of TLS, logins that
// must fail, servers that must be refused before a login is sent, and uploads read back.
#include "CImapClient.h"
#include "DovecotServer.h"
#include "ImapMailboxName.h"
#include "TestWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");

QByteArray Message(const QByteArray& subject)
{
    return "From: Ana <ana@example.com>\r\nTo: bo@example.com\r\nSubject: " + subject +
           "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\nGrüße aus Köln\r\nFrom here on, a line that mbox would quote.\r\n"
           ".\r\n  trailing blanks  \r\n";
}

class ImapClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<DovecotServer>(true);
        s_startError = s_server->Start();
    }

    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override { ASSERT_TRUE(s_startError.isEmpty()) << qPrintable(s_startError); }

    static std::unique_ptr<CImapClient> LoggedIn(int port, CImapClient::TlsFirst first = CImapClient::TlsFirst::ByPort)
    {
        auto client = std::make_unique<CImapClient>();
        client->SetCaFile(s_server->CaFile());
        client->SetConnectTimeout(TestWait::kHangMs);
        EXPECT_TRUE(client->Connect(kHost, port, first)) << qPrintable(client->LastErrorText());
        EXPECT_TRUE(client->Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)))
            << qPrintable(client->LastErrorText());
        return client;
    }

    static inline std::unique_ptr<DovecotServer> s_server;
    static inline QString s_startError;
};

} // namespace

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
    for (const char* host : {"mail.example.com", "127.0.0.1", "::1", "[::1]", "münchen.example", "mail_1.local"})
        EXPECT_TRUE(CImapClient::IsAcceptableHost(QString::fromUtf8(host))) << host;
    for (int port : {0, -1, 65536, 100000}) {
        CImapClient client;
        EXPECT_FALSE(client.Connect(QStringLiteral("localhost"), port)) << port;
    }
}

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
    EXPECT_EQ(QuoteImapString("a \"b\" \\c"), QByteArray("\"a \\\"b\\\" \\\\c\""));
}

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

TEST_F(ImapClientTest, LoginWithTlsOnItsOwnPortAfterStartTlsFails)
{
    auto client = LoggedIn(s_server->TlsPort());
    EXPECT_TRUE(client->ImplicitTls()) << "the port is not 993: STARTTLS first, then implicit TLS";
    ASSERT_TRUE(client->AppendMessage(QStringLiteral("Sent"), Message("over tls")))
        << qPrintable(client->LastErrorText());
    EXPECT_EQ(s_server->Fetch("Sent", 1), Message("over tls"));

    // Asked for implicit TLS first, as an "imaps" address does.
    auto direct = LoggedIn(s_server->TlsPort(), CImapClient::TlsFirst::Implicit);
    EXPECT_TRUE(direct->ImplicitTls());
    EXPECT_TRUE(direct->AppendMessage(QStringLiteral("Sent"), Message("again")));
}

TEST_F(ImapClientTest, AnUntrustedCertificateFailsAtOnceWithItsOwnReasonBeforeAnyLogin)
{
    // Neither way of TLS is tried again after a certificate nobody trusts: the other way on
    // an implicit TLS port would only wait for a greeting until the time limit.
    const struct
    {
        const char* name;
        int port;
        CImapClient::TlsFirst first;
    } cases[] = {{"STARTTLS", s_server->PlainPort(), CImapClient::TlsFirst::ByPort},
                 {"implicit TLS", s_server->TlsPort(), CImapClient::TlsFirst::Implicit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype logBefore = s_server->Log().size();
        CImapClient client; // the system's store does not know the test's private authority
        client.SetConnectTimeout(TestWait::kHangMs);
        EXPECT_FALSE(client.Connect(kHost, c.port, c.first));
        EXPECT_TRUE(client.CertificateNotTrusted());
        EXPECT_TRUE(client.LastErrorText().contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
            << qPrintable(client.LastErrorText());
        EXPECT_FALSE(client.LastErrorText().contains(QLatin1Char(';'))) << qPrintable(client.LastErrorText());
        EXPECT_FALSE(client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword)));
        const QString log = s_server->Log().mid(logBefore);
        EXPECT_FALSE(log.contains(QStringLiteral("auth")) && !log.contains(QStringLiteral("no auth attempts")))
            << qPrintable(log);
    }
    // A server that is not there is no certificate problem.
    CImapClient down;
    EXPECT_FALSE(down.Connect(kHost, DovecotServer::UnusedPort()));
    EXPECT_FALSE(down.CertificateNotTrusted());
}

// The authorities OpenSSL trusts through its environment, as a user adds their company's one.
TEST_F(ImapClientTest, AnAuthorityNamedBySslCertFileOrSslCertDirIsTrusted)
{
    const QString folder = s_server->CaFile() + QStringLiteral(".d");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(s_server->CaFile(), folder + QStringLiteral("/company.pem")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("rehash"), folder}), 0);
    const struct
    {
        const char* variable;
        QString value;
    } cases[] = {{"SSL_CERT_FILE", s_server->CaFile()}, {"SSL_CERT_DIR", folder}};
    int uid = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const QByteArray before = qgetenv(c.variable);
        qputenv(c.variable, QFile::encodeName(c.value));
        CImapClient client;
        client.SetConnectTimeout(TestWait::kHangMs);
        const bool connected = client.Connect(kHost, s_server->PlainPort());
        const bool loggedIn =
            connected && client.Login(QLatin1String(DovecotServer::kUser), QLatin1String(DovecotServer::kPassword));
        const bool appended = loggedIn && client.AppendMessage(QStringLiteral("Company"), Message(c.variable));
        const QString error = client.LastErrorText();
        if (before.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, before);
        ASSERT_TRUE(appended) << qPrintable(error);
        EXPECT_EQ(s_server->Fetch("Company", ++uid), Message(c.variable));
    }
}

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

TEST(ImapClientWithoutTls, AServerWithoutTlsIsRefusedBeforeAnyLoginIsSent)
{
    DovecotServer server(false);
    const QString error = server.Start();
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    CImapClient client;
    client.SetConnectTimeout(TestWait::kHangMs);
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
    ASSERT_TRUE(client.Connect(kHost, server.PlainPort())) << qPrintable(client.LastErrorText());
    EXPECT_FALSE(client.Login(QLatin1String(DovecotServer::kUser), QStringLiteral("wrong-secret")));
    EXPECT_FALSE(client.IsLoggedIn());
    EXPECT_TRUE(client.LastErrorText().contains(QStringLiteral("Login denied"))) << qPrintable(client.LastErrorText());
    EXPECT_FALSE(client.LastErrorText().contains(QStringLiteral("wrong-secret")));
    EXPECT_FALSE(client.AppendMessage(QStringLiteral("INBOX"), Message("never")));
    EXPECT_TRUE(server.Log().contains(QStringLiteral("Password mismatch"))) << qPrintable(server.Log());
}
