/*
 * Runs a Dovecot IMAP server with one user as a child process for tests, in a fresh folder under
 * /tmp. Start makes that folder and picks the ports. It writes the users file, the configuration
 * and, for TLS, a private authority and a server certificate. It then launches Dovecot and waits
 * until its ports take connections, returning an empty string on success and a reason otherwise.
 * Fetch, Mailboxes and MessageCount query the running server through curl and doveadm, using
 * m_folder's configuration and m_plainPort. Stop, also run by the destructor, ends the process,
 * deletes the folder and may be called more than once.
 */
#include "DovecotServer.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Listening on port 0 lets the system choose a free port, which is read back and released when the
// server goes out of scope; 0 means no port could be had.
int FreePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

DovecotServer::DovecotServer(bool tls) : m_tls(tls) {}

int DovecotServer::UnusedPort()
{
    return FreePort();
}

DovecotServer::~DovecotServer()
{
    Stop();
}

QString DovecotServer::Start()
{
    // The mail processes run as nobody and must reach the home folders: a folder of its own
    // below /tmp, open for reading, not below the test's private temporary folder.
    QByteArray pattern("/tmp/olm-dovecot-XXXXXX");
    // mkdtemp replaces the six X's in place, so pattern then holds the created folder's path; mode
    // 0755 lets processes running as nobody pass through it.
    if (!::mkdtemp(pattern.data()) || ::chmod(pattern.constData(), 0755) != 0)
        return QStringLiteral("no server folder");
    m_folder = QFile::decodeName(pattern);
    m_plainPort = FreePort();
    m_tlsPort = m_tls ? FreePort() : 0;
    QString error;
    if (!WriteFiles(error))
        return error;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // A test that dies takes its server along.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -F keeps Dovecot in the foreground so this QProcess is the server itself, and -c points it
    // at the configuration just written.
    m_process->start(QStringLiteral("dovecot"),
                     {QStringLiteral("-F"), QStringLiteral("-c"), m_folder + QStringLiteral("/dovecot.conf")});
    if (!m_process->waitForStarted(TestWait::kHangMs))
        return QStringLiteral("dovecot did not start: ") + m_process->errorString();
    // A failure here leaves the process and the folder for Stop or the destructor to clean up, so
    // the log can still be read into the message.
    if (!WaitForPort(m_plainPort) || (m_tls && !WaitForPort(m_tlsPort)))
        return QStringLiteral("dovecot did not listen: ") + QString::fromUtf8(m_process->readAll()) + Log();
    return QString();
}

void DovecotServer::Stop()
{
    // SIGTERM first, then SIGKILL only if Dovecot is still running once the limit has passed.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(TestWait::kHangMs)) {
            m_process->kill();
            m_process->waitForFinished(TestWait::kHangMs);
        }
    }
    m_process.reset();
    // Resetting the process and clearing the folder make a second Stop, such as the destructor's
    // after an explicit one, do nothing.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}

bool DovecotServer::WriteFiles(QString& error)
{
    const QString f = m_folder;
    QDir().mkpath(f + QStringLiteral("/run"));
    QDir().mkpath(f + QStringLiteral("/state"));
    QDir().mkpath(f + QStringLiteral("/home"));
    // 65534 is the uid and gid the userdb below gives every user, so the mail processes can create
    // their home folders here; giving a file to another owner needs root privilege.
    if (::chown(QFile::encodeName(f + QStringLiteral("/home")).constData(), 65534, 65534) != 0) {
        error = QStringLiteral("cannot give the home folder to nobody");
        return false;
    }
    // One passwd-file line of user, {PLAIN} scheme and password, matching the passdb below.
    if (!WriteText(f + QStringLiteral("/users"), QByteArray(kUser) + ":{PLAIN}" + kPassword + '\n')) {
        error = QStringLiteral("cannot write the users");
        return false;
    }
    QFile::setPermissions(f + QStringLiteral("/users"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (m_tls && !MakeCertificates(error))
        return false;
    QByteArray conf;
    conf += "protocols = imap\nlisten = 127.0.0.1\n";
    conf += "base_dir = " + QFile::encodeName(f) + "/run\n";
    conf += "state_dir = " + QFile::encodeName(f) + "/state\n";
    conf += "log_path = " + QFile::encodeName(f) + "/dovecot.log\n";
    if (m_tls) {
        // The "<" makes Dovecot read the certificate and the key from these files instead of
        // taking the path as the value.
        conf += "ssl = yes\nssl_cert = <" + QFile::encodeName(f) + "/cert.pem\n";
        conf += "ssl_key = <" + QFile::encodeName(f) + "/key.pem\n";
    } else {
        conf += "ssl = no\n";
    }
    conf += "disable_plaintext_auth = no\nauth_mechanisms = plain login\nauth_verbose = yes\n";
    conf += "default_internal_user = nobody\ndefault_login_user = nobody\nfirst_valid_uid = 1\n";
    conf += "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + QFile::encodeName(f) + "/users\n}\n";
    // %u is replaced by the user name, so each user's home is a folder below home, which belongs
    // to nobody.
    conf += "userdb {\n  driver = static\n  args = uid=65534 gid=65534 home=" + QFile::encodeName(f) + "/home/%u\n}\n";
    conf += "mail_location = maildir:~/Maildir\n";
    conf += "service imap-login {\n  inet_listener imap {\n    port = " + QByteArray::number(m_plainPort) + "\n  }\n";
    conf += "  inet_listener imaps {\n    port = " + QByteArray::number(m_tlsPort) + "\n  }\n}\n";
    if (!WriteText(f + QStringLiteral("/dovecot.conf"), conf)) {
        error = QStringLiteral("cannot write the configuration");
        return false;
    }
    return true;
}

// A private authority and a certificate for localhost and 127.0.0.1 that it signs, as a company
// with its own authority has.
bool DovecotServer::MakeCertificates(QString& error) const
{
    const QString f = m_folder;
    const QString days = QStringLiteral("2");
    // The steps run in order, each needing the files of the ones before: an authority valid two
    // days, a server key with its signing request, then the authority signing that request with
    // the extensions file.
    const QList<QStringList> steps{
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-days"), days, QStringLiteral("-subj"),
         QStringLiteral("/CN=OLM Test Private Authority"), QStringLiteral("-keyout"), f + QStringLiteral("/ca.key"),
         QStringLiteral("-out"), CaFile()},
        {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
         QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
         f + QStringLiteral("/key.pem"), QStringLiteral("-out"), f + QStringLiteral("/server.csr")},
        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), f + QStringLiteral("/server.csr"),
         QStringLiteral("-CA"), CaFile(), QStringLiteral("-CAkey"), f + QStringLiteral("/ca.key"),
         QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), days, QStringLiteral("-extfile"),
         f + QStringLiteral("/server.ext"), QStringLiteral("-out"), f + QStringLiteral("/cert.pem")},
    };
    if (!WriteText(f + QStringLiteral("/server.ext"),
                   "basicConstraints = CA:FALSE\nsubjectAltName = DNS:localhost,IP:127.0.0.1\n")) {
        error = QStringLiteral("cannot write the certificate extensions");
        return false;
    }
    for (const QStringList& arguments : steps) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // A program that cannot start also fails here, and the message then carries whatever error
        // output was read, possibly none.
        if (!openssl.waitForFinished(TestWait::kHangMs) || openssl.exitCode() != 0) {
            error = QStringLiteral("openssl could not make the certificates: ") +
                    QString::fromUtf8(openssl.readAllStandardError());
            return false;
        }
    }
    return true;
}

// Dovecot takes connections once it has started up, which may take long on a loaded machine: the
// port is tried until it takes one or Dovecot has ended. On this machine a port that nobody
// listens on refuses at once, so each try ends at once.
bool DovecotServer::WaitForPort(int port) const
{
    bool listens = false;
    // Each call tries one connection; the wait also ends once Dovecot has ended, leaving listens
    // false.
    TestWait::Until([this, port, &listens] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        listens = socket.waitForConnected(TestWait::kHangMs);
        return listens || m_process->state() == QProcess::NotRunning;
    });
    return listens;
}

QString DovecotServer::Log() const
{
    QFile file(m_folder + QStringLiteral("/dovecot.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray DovecotServer::RunTool(const QString& program, const QStringList& arguments) const
{
    QProcess tool;
    tool.start(program, arguments);
    // A failed start and a non-zero exit both give an empty result after a warning, so callers
    // cannot tell them from empty output.
    if (!tool.waitForFinished(TestWait::kHangMs) || tool.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), tool.readAllStandardError().constData());
        return QByteArray();
    }
    return tool.readAllStandardOutput();
}

QByteArray DovecotServer::Fetch(const QByteArray& encodedMailbox, int uid) const
{
    const QString url = QStringLiteral("imap://127.0.0.1:%1/").arg(m_plainPort) +
                        QString::fromLatin1(encodedMailbox.toPercentEncoding()) + QStringLiteral(";UID=%1").arg(uid);
    // --ssl-reqd makes curl require TLS on the plain port, and --cacert trusts only the authority
    // made in MakeCertificates.
    return RunTool(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), CaFile(),
                    QStringLiteral("--user"),
                    QStringLiteral("%1:%2").arg(QLatin1String(kUser), QLatin1String(kPassword)), url});
}

QStringList DovecotServer::Mailboxes() const
{
    const QByteArray listed =
        RunTool(QStringLiteral("doveadm"),
                {QStringLiteral("-c"), m_folder + QStringLiteral("/dovecot.conf"), QStringLiteral("mailbox"),
                 QStringLiteral("list"), QStringLiteral("-u"), QLatin1String(kUser)});
    // Each line is one mailbox name; a failed doveadm run gives an empty list.
    return QString::fromUtf8(listed).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int DovecotServer::MessageCount() const
{
    // -t sums the counts over every mailbox matching *, and the flow format prints the total as
    // name=value.
    const QByteArray status =
        RunTool(QStringLiteral("doveadm"), {QStringLiteral("-f"), QStringLiteral("flow"), QStringLiteral("-c"),
                                            m_folder + QStringLiteral("/dovecot.conf"), QStringLiteral("mailbox"),
                                            QStringLiteral("status"), QStringLiteral("-u"), QLatin1String(kUser),
                                            QStringLiteral("-t"), QStringLiteral("messages"), QStringLiteral("*")});
    const QByteArray prefix("messages=");
    bool number = false;
    // For "messages=3\n" the rest after the prefix trims to "3" and gives 3; output that lacks the
    // prefix, is empty after a failed run, or is not a number gives -1.
    const int count = status.startsWith(prefix) ? status.mid(prefix.size()).trimmed().toInt(&number) : -1;
    return number ? count : -1;
}
