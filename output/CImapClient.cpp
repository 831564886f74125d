/*
 * Implements the IMAP upload target with a single libcurl easy handle reused for each request.
 * PrepareRequest resets the shared options, each request (NOOP probe, LIST, CREATE, APPEND) sets
 * its URL and command, and Perform runs it, building the error text from libcurl's code, its error
 * buffer and the server's last tagged line. Connect checks the host and port, then ReachServer
 * picks the TLS way through Attempt, which records every try. Login must follow a successful
 * Connect; it probes with the credentials and then asks for the hierarchy separator that
 * AppendMessage uses to rewrite "/"-separated mailbox names. CImapClientCallbacks carry libcurl's
 * callbacks into the pump, the greeting detection and the capture of server lines.
 */
#include "CImapClient.h"

#include "ImapMailboxName.h"

#include <QFile>
#include <QLoggingCategory>

#include <curl/curl.h>

#include <cstring>

// QtWarningMsg hides this category's qCInfo messages unless logging rules enable them.
Q_LOGGING_CATEGORY(lcImap, "olm.output.imap", QtWarningMsg)

namespace {

// Servers greet within a few seconds; a port that speaks the other TLS way never does.
constexpr long kLowSpeedSeconds = 60;

void InitCurlOnce()
{
    // A function-local static runs curl_global_init once per process, however many clients are
    // made.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(done);
}

bool IsIpv6Text(const QString& text)
{
    // Only a character check: a colon is required so host names and IPv4 addresses fall through,
    // and dots allow an embedded IPv4 tail.
    if (!text.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : text) {
        if (!(c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ||
              c == QLatin1Char(':') || c == QLatin1Char('.')))
            return false;
    }
    return true;
}

size_t DiscardOutput(char*, size_t size, size_t count, void*)
{
    // Used for NOOP and CREATE, whose answers aren't needed; returning the full size tells libcurl
    // every byte was taken.
    return size * count;
}

// Failures of the server's certificate, or of the authorities it is checked against.
bool IsCertificateFailure(CURLcode code)
{
    return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_ISSUER_ERROR;
}

// OpenSSL's own settings for the trusted authorities: libcurl passes its built-in system paths
// to OpenSSL, which then no longer looks at them.
QByteArray TrustSetting(const char* variable)
{
    // An unset or empty variable yields an empty array, which leaves the matching option unset.
    return qEnvironmentVariableIsEmpty(variable) ? QByteArray() : qgetenv(variable);
}

} // namespace

struct CImapClientCallbacks
{
    // Keeps the server's last response line for the error text. Only what the server sent is
    // looked at: the client's own lines carry the login.
    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        // Only CURLINFO_HEADER_IN lines are the server's own responses.
        if (type == CURLINFO_HEADER_IN)
            static_cast<CImapClient*>(user)->KeepServerLine(data, size);
        return 0;
    }

    // Called about once a second while a request waits, more often while data flows; a non-zero
    // answer ends the request.
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* self = static_cast<CImapClient*>(user);
        // The pump runs inside curl_easy_perform, on the same thread.
        if (self->m_pump)
            self->m_pump();
        // A non-zero return makes libcurl abort the transfer; Perform then sees m_greetingMissing
        // and reports silence instead of the abort.
        return self->GreetingOverdue() ? 1 : 0;
    }
};

namespace {
// Read only in the constructor, so changes affect only clients made afterwards.
int g_testConnectTimeoutMs = 0;
}

void CImapClient::SetDefaultConnectTimeoutForTests(int milliseconds)
{
    g_testConnectTimeoutMs = milliseconds;
}

CImapClient::CImapClient()
{
    InitCurlOnce();
    if (g_testConnectTimeoutMs > 0)
        m_connectTimeoutMs = g_testConnectTimeoutMs;
}

CImapClient::~CImapClient()
{
    Disconnect();
}

bool CImapClient::IsAcceptableHost(const QString& host)
{
    // 253 characters is the longest DNS name.
    if (host.isEmpty() || host.size() > 253)
        return false;
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return IsIpv6Text(host.mid(1, host.size() - 2));
    if (IsIpv6Text(host))
        return true;
    for (const QChar c : host) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    }
    // For example "mail.example.org" passes, while "-x" and "a b" are refused; isLetterOrNumber
    // also admits non-ASCII letters.
    return !host.startsWith(QLatin1Char('.')) && !host.startsWith(QLatin1Char('-'));
}

bool CImapClient::Connect(const QString& host, int port, TlsFirst first)
{
    // Each Connect starts from a closed handle with cleared error, trust flag and attempt list.
    Disconnect();
    m_lastError.clear();
    m_certificateNotTrusted = false;
    m_attempts.clear();
    if (!IsAcceptableHost(host)) {
        Fail(QStringLiteral("The server name is not a host name or address"));
        return false;
    }
    if (port < 1 || port > 65535) {
        Fail(QStringLiteral("The port must lie between 1 and 65535"));
        return false;
    }
    m_host = host.toUtf8();
    // A bare IPv6 address is bracketed for the URL. An already bracketed one fails IsIpv6Text
    // because of '[', so it is used as given.
    if (IsIpv6Text(host))
        m_host = '[' + m_host + ']';
    m_port = port;
    m_curl = curl_easy_init();
    if (!m_curl) {
        Fail(QStringLiteral("The IMAP client could not be made"));
        return false;
    }

    // For example, ByPort on 993 tries implicit TLS first, while ByPort on 143 tries STARTTLS
    // first.
    const bool implicitFirst = first == TlsFirst::ByPort ? port == 993 : first == TlsFirst::Implicit;
    if (ReachServer(implicitFirst)) {
        m_connected = true;
        return true;
    }
    curl_easy_cleanup(m_curl);
    m_curl = nullptr;
    return false;
}

bool CImapClient::ReachServer(bool implicitFirst)
{
    // Only a first STARTTLS attempt gives up on silence; an implicit TLS port is silent by design.
    AttemptEnd end = Attempt(implicitFirst, !implicitFirst);
    if (end == AttemptEnd::Reached)
        return true;
    // The other way of TLS meets the same certificate: an untrusted one ends the attempt at once.
    if (end == AttemptEnd::CertificateNotTrusted)
        return false;
    // Silence was no failure, only the sign of an implicit TLS port.
    QString errors = end == AttemptEnd::NoGreeting ? QString() : m_lastError;
    // Trace: STARTTLS on an implicit-TLS port gives NoGreeting, then implicit TLS is Reached. A
    // slow plain server gives NoGreeting, then implicit TLS Failed, then a third STARTTLS attempt
    // without the silence limit.
    const AttemptEnd firstEnd = end;
    end = Attempt(!implicitFirst, false);
    if (firstEnd == AttemptEnd::NoGreeting && end == AttemptEnd::Failed) {
        // Refused by a server that was silent for a second: a plain server that greets slowly.
        errors = m_lastError;
        // `errors` now holds the implicit TLS failure, which is joined before the final attempt's
        // error.
        end = Attempt(false, false);
    }
    if (end == AttemptEnd::Reached) {
        // On success the earlier attempts' errors are dropped.
        m_lastError.clear();
        return true;
    }
    // A certificate failure keeps its text alone so the cause stays clear.
    if (end != AttemptEnd::CertificateNotTrusted && !errors.isEmpty())
        m_lastError = errors + QStringLiteral("; ") + m_lastError;
    return false;
}

CImapClient::AttemptEnd CImapClient::Attempt(bool implicitTls, bool giveUpWithoutGreeting)
{
    // m_implicitTls outlives the attempt: Url uses it for every later request, so after Connect it
    // names the way that reached the server.
    m_implicitTls = implicitTls;
    m_giveUpWithoutGreeting = giveUpWithoutGreeting;
    const bool reached = Probe();
    // Reset so later login and append requests never end merely because the server is silent.
    m_giveUpWithoutGreeting = false;
    // Missing greeting is checked before the code, because that abort carries libcurl's
    // callback-abort code rather than a timeout.
    const AttemptEnd end = reached                                      ? AttemptEnd::Reached
                           : m_greetingMissing                          ? AttemptEnd::NoGreeting
                           : IsCertificateFailure(CURLcode(m_lastCode)) ? AttemptEnd::CertificateNotTrusted
                           : m_lastCode == CURLE_OPERATION_TIMEDOUT     ? AttemptEnd::TimedOut
                                                                        : AttemptEnd::Failed;
    m_attempts.append({implicitTls, end});
    return end;
}

bool CImapClient::Login(const QString& user, const QString& password)
{
    m_loggedIn = false;
    if (!m_connected || !m_curl) {
        Fail(QStringLiteral("Not connected"));
        return false;
    }
    QByteArray userBytes = user.toUtf8();
    QByteArray passwordBytes = password.toUtf8();
    // libcurl copies string options, so the local byte arrays may go out of scope.
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, userBytes.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, passwordBytes.constData());
    // libcurl keeps its own copy; ours is cleared at once.
    std::memset(passwordBytes.data(), 0, size_t(passwordBytes.size()));
    // Success of a NOOP made with the credentials set is taken as a successful login.
    m_loggedIn = Probe();
    if (!m_loggedIn) {
        // A failed login leaves no password in the handle.
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, "");
        return false;
    }
    // A failed LIST leaves the default '/' separator.
    AskSeparator();
    return true;
}

void CImapClient::Disconnect()
{
    if (m_curl) {
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, "");
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
    m_connected = false;
    m_loggedIn = false;
    // Reset so the next login asks for the separator again.
    m_separator = '/';
}

bool CImapClient::AppendMessage(const QString& mailbox, QIODevice& message)
{
    if (!m_loggedIn || !m_curl) {
        Fail(QStringLiteral("Not logged in"));
        return false;
    }
    const QByteArray encoded =
        EncodeImapMailboxName(mailbox.isEmpty() ? QStringLiteral("INBOX") : ServerMailboxName(mailbox));
    if (Append(encoded, message))
        return true;
    // Only CURLE_UPLOAD_FAILED is treated as the server refusing; other failures return at once.
    if (m_lastCode != CURLE_UPLOAD_FAILED)
        return false;
    // A refused APPEND is most often a missing mailbox: make it and try once more.
    const QString appendError = m_lastError;
    if (!Create(encoded)) {
        m_lastError = appendError + QStringLiteral("; ") + m_lastError;
        return false;
    }
    // Append seeks the message back to its start, so the retry sends the whole message again.
    return Append(encoded, message);
}

QString CImapClient::ServerMailboxName(const QString& mailbox) const
{
    // With '/' or a flat server the name is sent unchanged.
    if (m_separator == '/' || m_separator == '\0')
        return mailbox;
    const QChar separator = QLatin1Char(m_separator);
    QStringList levels = mailbox.split(QLatin1Char('/'));
    for (QString& level : levels)
        level.replace(separator, QLatin1Char('_'));
    // With separator '.', "Archive/v1.2" becomes "Archive.v1_2".
    return levels.join(separator);
}

void CImapClient::AskSeparator()
{
    // '* LIST (\Noselect) "." ""' names the separator; NIL, a flat server.
    PrepareRequest();
    const QByteArray url = Url(QByteArray());
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "LIST \"\" \"\"");
    // Replaces the discard function PrepareRequest just set, so the LIST answer is collected.
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CImapClient::KeepResponse);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    m_response.clear();
    if (!Perform("LIST"))
        return;
    // Reads 4 bytes after the flags: `* LIST (\Noselect) "." ""` gives `"." ` and so '.'; an
    // escaped `"\\"` gives `"\\"`, whose third byte is taken.
    const qsizetype list = m_response.indexOf("* LIST (");
    const qsizetype flagsEnd = list < 0 ? -1 : m_response.indexOf(") ", list);
    if (flagsEnd < 0)
        return;
    const QByteArray rest = m_response.mid(flagsEnd + 2, 4);
    if (rest.startsWith("NIL"))
        m_separator = '\0';
    else if (rest.size() >= 3 && rest.at(0) == '"' && rest.at(1) != '\\')
        m_separator = rest.at(1);
    else if (rest.size() >= 4 && rest.at(0) == '"')
        m_separator = rest.at(2); // an escaped separator
    qCInfo(lcImap) << "the server separates levels with" << QByteArray(1, m_separator);
}

QByteArray CImapClient::Url(const QByteArray& encodedMailbox) const
{
    QByteArray url = m_implicitTls ? "imaps://" : "imap://";
    url += m_host + ':' + QByteArray::number(m_port) + '/';
    // libcurl takes the mailbox from the path, percent-decoded, and quotes it as needed.
    url += encodedMailbox.toPercentEncoding();
    return url;
}

void CImapClient::PrepareRequest()
{
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "imap,imaps");
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An explicit CA file overrides SSL_CERT_FILE; SSL_CERT_DIR is always taken from the
    // environment.
    const QByteArray caFile = m_caFile.isEmpty() ? TrustSetting("SSL_CERT_FILE") : QFile::encodeName(m_caFile);
    if (!caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.constData());
    const QByteArray caFolder = TrustSetting("SSL_CERT_DIR");
    if (!caFolder.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAPATH, caFolder.constData());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    // Below 1 byte/s for 60 s the transfer is aborted, which ends a stall after the connect
    // timeout no longer applies.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    // Keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &DiscardOutput);
    // The debug function sees the server's lines only while verbose; it prints nothing itself.
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CImapClientCallbacks::Debug);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // Verbose mode is what makes libcurl call the debug function.
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
    // Progress must be on for the transfer callback to run.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CImapClientCallbacks::Progress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    // The handle is reused, so upload mode and custom commands from an earlier request are cleared
    // here.
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    // Cleared so Perform reports only text produced by this request.
    m_errorBuffer[0] = '\0';
    m_lastServerLine.clear();
}

bool CImapClient::Probe()
{
    PrepareRequest();
    const QByteArray url = Url(QByteArray());
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    // NOOP is the cheapest command that proves the connection, and the login when credentials are
    // set.
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    return Perform("NOOP");
}

bool CImapClient::Append(const QByteArray& encodedMailbox, QIODevice& message)
{
    PrepareRequest();
    const QByteArray url = Url(encodedMailbox);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &CImapClient::ReadMessage);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // Seeking first lets the retry after CREATE send the message from its start.
    if (!message.seek(0)) {
        Fail(QStringLiteral("The message cannot be read"));
        return false;
    }
    // Set only for the duration of the transfer; otherwise ReadMessage returns 0, which ends any
    // upload.
    m_upload = &message;
    const bool done = Perform("APPEND");
    m_upload = nullptr;
    return done;
}

bool CImapClient::Create(const QByteArray& encodedMailbox)
{
    PrepareRequest();
    const QByteArray url = Url(QByteArray());
    const QByteArray command = "CREATE " + QuoteImapString(encodedMailbox);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, command.constData());
    return Perform("CREATE");
}

bool CImapClient::Perform(const char* what)
{
    // Flags reset per request so an earlier request's silence or greeting doesn't carry over.
    m_serverSpoke = false;
    m_greetingMissing = false;
    m_requestTimer.start();
    const CURLcode code = curl_easy_perform(m_curl);
    m_lastCode = int(code);
    long opened = 0;
    // Counts only new connections for this transfer; a reused connection adds 0.
    if (curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK)
        m_connectionsOpened += int(opened);
    // Cleared so the next request doesn't inherit this command.
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    if (code == CURLE_OK)
        return true;
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    if (m_greetingMissing) {
        text = QStringLiteral("The server sent no greeting: it may expect TLS from the first byte");
        // The error buffer would only describe the abort, so it is dropped.
        m_errorBuffer[0] = '\0';
    } else if (IsCertificateFailure(code)) {
        m_certificateNotTrusted = true;
        text = QStringLiteral("The server's certificate is not trusted: ") + text;
    }
    // The text takes the shape: libcurl's text, then ": " and the buffer, then the server's last
    // tagged line in parentheses.
    if (m_errorBuffer[0] != '\0')
        text += QStringLiteral(": ") + QString::fromUtf8(m_errorBuffer);
    if (!m_lastServerLine.isEmpty())
        text += QStringLiteral(" (") + QString::fromUtf8(m_lastServerLine) + QLatin1Char(')');
    qCInfo(lcImap) << what << "failed:" << text;
    m_lastError = text;
    return false;
}

void CImapClient::Fail(const QString& text)
{
    qCInfo(lcImap) << text;
    m_lastError = text;
}

size_t CImapClient::KeepResponse(char* data, size_t size, size_t count, void* user)
{
    auto* self = static_cast<CImapClient*>(user);
    // Capped near 64 KiB, but further data is still acknowledged so the transfer isn't aborted.
    if (self->m_response.size() < 65536)
        self->m_response.append(data, qsizetype(size * count));
    return size * count;
}

size_t CImapClient::ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* self = static_cast<CImapClient*>(user);
    if (!self->m_upload)
        return 0;
    const qint64 read = self->m_upload->read(buffer, qint64(size * count));
    // A read error aborts the upload; 0 at the end of the device tells libcurl the message is
    // complete.
    return read < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(read);
}

bool CImapClient::GreetingOverdue()
{
    // Applies only to attempts that give up on silence, and only until the server has sent a line.
    if (!m_giveUpWithoutGreeting || m_serverSpoke)
        return false;
    // Microseconds from the start of the request to the connection standing; 0 until then.
    curl_off_t connectedAfter = 0;
    // Before the connection stands, no silence is counted.
    if (curl_easy_getinfo(m_curl, CURLINFO_CONNECT_TIME_T, &connectedAfter) != CURLE_OK || connectedAfter <= 0)
        return false;
    // For example, connected after 40 000 µs and 1050 ms elapsed leaves 1010 ms of silence, which
    // reaches the 1000 ms wait, so the request ends.
    if (m_requestTimer.elapsed() - qint64(connectedAfter / 1000) < m_greetingWaitMs)
        return false;
    m_greetingMissing = true;
    return true;
}

void CImapClient::KeepServerLine(const char* data, size_t size)
{
    // Any incoming line, including the untagged greeting, counts as the server speaking.
    m_serverSpoke = true;
    // Kept to at most 512 bytes so an error text stays short.
    QByteArray line(data, qsizetype(qMin<size_t>(size, 512)));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // Tagged results carry the server's reason; untagged data and continuations don't.
    if (!line.startsWith('*') && !line.startsWith('+'))
        m_lastServerLine = line;
}
