/*
 * Builds the fixtures the writer tests compare against, and wraps the outside tools that read the
 * writers' output back. Bytes assembles one MIME message from the RichMessage constants and the
 * three payload generators. MailStatus describes the same message as a status record, so both
 * share the subject and plain body. Every tool is started through RunProgram, which records a test
 * failure when a start fails, a wait times out or a program exits non-zero; the readers then
 * return an empty result.
 */
#include "WriterTestSupport.h"

#include "PythonMimeParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace RichMessage {

// The 9-byte header is followed by the bytes (i*7)%251 until the size reaches 10000, so exactly
// 9991 filler bytes are added; for example, i=36 gives 252%251=1.
QByteArray PdfBytes()
{
    QByteArray bytes("%PDF-1.4\n");
    for (int i = 0; bytes.size() < 10000; ++i)
        bytes.append(char((i * 7) % 251));
    return bytes;
}

QByteArray PngBytes()
{
    // The length is passed explicitly so that exactly the 8 signature bytes are copied. The 300
    // bytes after them count 0..255 and then 0..43, making 308 bytes in all.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i % 256));
    return bytes;
}

QByteArray NoteBytes()
{
    // Each of the three accented letters takes two bytes in UTF-8, so the note is 13 bytes: 6 for
    // the word and space, 6 for the letters and 1 for the newline.
    return QStringLiteral("Notiz \u00FC\u00F6\u00E4\n").toUtf8();
}

// Every line ends with CRLF. Non-ASCII header values go in as base64 encoded-words in UTF-8, text
// bodies as raw UTF-8 under 8bit, and binary parts as base64.
QByteArray Bytes()
{
    const QByteArray crlf = "\r\n";
    QByteArray m;
    m += "From: =?UTF-8?B?" + kSenderName.toUtf8().toBase64() + "?= <" + kSenderAddress.toUtf8() + ">" + crlf;
    m += "To: \"Bob <&> Smith\" <bob@example.com>, carol@example.org" + crlf;
    m += "Cc: =?UTF-8?B?" + QStringLiteral("\u5F20\u4F1F").toUtf8().toBase64() + "?= <zhang@example.cn>" + crlf;
    m += "Bcc: dave@example.net" + crlf;
    m += "Subject: =?UTF-8?B?" + kSubject.toUtf8().toBase64() + "?=" + crlf;
    m += "Date: Thu, 7 Dec 2006 16:04:00 +0100" + crlf;
    m += "Message-ID: <abc123@example.com>" + crlf;
    m += "X-Priority: 1" + crlf;
    m += "MIME-Version: 1.0" + crlf;
    // The nesting is mixed, holding alternative (plain, then related with the HTML and the PNG),
    // followed by the PDF, the note and an attached message.
    m += "Content-Type: multipart/mixed; boundary=\"mixed\"" + crlf + crlf;
    m += "--mixed" + crlf + "Content-Type: multipart/alternative; boundary=\"alt\"" + crlf + crlf;
    m += "--alt" + crlf + "Content-Type: text/plain; charset=utf-8" + crlf + "Content-Transfer-Encoding: 8bit" + crlf +
         crlf + kPlainBody.toUtf8() + crlf;
    m += "--alt" + crlf + "Content-Type: multipart/related; boundary=\"rel\"" + crlf + crlf;
    m += "--rel" + crlf + "Content-Type: text/html; charset=utf-8" + crlf + "Content-Transfer-Encoding: 8bit" + crlf +
         crlf;
    // The meta tag names another charset than the part header's utf-8. The img refers to the PNG
    // part through the Content-ID declared below.
    m += "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>"
         "<body><p>" +
         kHtmlText.toUtf8() + "</p><img src=\"cid:logo@example.com\" alt=\"logo\"></body></html>" + crlf;
    m += "--rel" + crlf + "Content-Type: image/png; name=\"logo.png\"" + crlf + "Content-ID: <logo@example.com>" +
         crlf + "Content-Disposition: inline; filename=\"logo.png\"" + crlf + "Content-Transfer-Encoding: base64" +
         crlf + crlf + PngBytes().toBase64() + crlf;
    // The inner boundaries close innermost first, related and then alternative, before the mixed
    // part continues.
    m += "--rel--" + crlf + "--alt--" + crlf;
    m += "--mixed" + crlf + "Content-Type: application/pdf; name=\"report.pdf\"" + crlf +
         "Content-Disposition: attachment; filename=\"report.pdf\"" + crlf + "Content-Transfer-Encoding: base64" +
         crlf + crlf + PdfBytes().toBase64() + crlf;
    // The filename* form carries the non-ASCII name percent-encoded, with each UTF-8 byte outside
    // the unreserved set written as %XX.
    m += "--mixed" + crlf + "Content-Type: text/plain; charset=utf-8" + crlf +
         "Content-Disposition: attachment; filename*=UTF-8''" + kNoteName.toUtf8().toPercentEncoding() + crlf +
         "Content-Transfer-Encoding: base64" + crlf + crlf + NoteBytes().toBase64() + crlf;
    // The body of this part is a complete message of its own: headers, a blank line, then its
    // body.
    m += "--mixed" + crlf + "Content-Type: message/rfc822" + crlf + "Content-Disposition: attachment" + crlf + crlf;
    m += "From: inner@example.com" + crlf + "To: x@example.com" + crlf + "Subject: " + kInnerSubject.toUtf8() + crlf +
         "Date: Fri, 8 Dec 2006 09:00:00 +0000" + crlf + "Content-Type: text/plain; charset=utf-8" + crlf + crlf +
         "Inner body" + crlf;
    m += "--mixed--" + crlf;
    return m;
}

} // namespace RichMessage

WriterLink::StatusRecord MailStatus()
{
    WriterLink::StatusRecord status;
    status.Type = QStringLiteral("EMAIL");
    status.Name = QStringLiteral("NO");
    status.ItemTime = 128099774400000000LL; // 2006-12-07 15:04:00 UTC
    status.MessageClass = QStringLiteral("IPM.Note");
    status.Subject = RichMessage::kSubject;
    status.ReadState = 2;
    status.Priority = 2;
    status.Text = RichMessage::kPlainBody;
    return status;
}

int RunProgram(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    // Each wait gets the full timeout, so a run may last up to twice timeoutMs. On failure, -1 is
    // returned and no output is read.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        ADD_FAILURE() << qPrintable(program) << " did not run: " << qPrintable(process.errorString());
        return -1;
    }
    if (out)
        *out = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    // A non-zero exit is recorded with the standard error text, yet its code is still returned. An
    // abnormal end, such as a crash, returns -1.
    if (process.exitCode() != 0)
        ADD_FAILURE() << qPrintable(program) << " failed: " << errors.constData();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString DebianPython()
{
    return QStringLiteral("/usr/bin/python3");
}

QString ReadRtfWithUnrtf(const QString& path)
{
    // The script decodes unrtf's output with replacement and unescapes HTML entities, so
    // characters written as entities come back as text; the tags remain. check=True makes a
    // failing unrtf fail the script, which yields the empty string.
    const QString script = QStringLiteral(
        "import html, subprocess, sys\n"
        "out = subprocess.run(['unrtf', '--html', sys.argv[1]], capture_output=True, check=True).stdout\n"
        "sys.stdout.buffer.write(html.unescape(out.decode('utf-8', 'replace')).encode('utf-8'))\n");
    QByteArray out;
    if (RunProgram(DebianPython(), {QStringLiteral("-c"), script, path}, &out) != 0)
        return QString();
    return QString::fromUtf8(out);
}

QJsonObject ReadMsgWithOlefile(const QString& path)
{
    QByteArray out;
    // Output that is not valid JSON, or not a JSON object, gives an empty object.
    if (RunProgram(DebianPython(), {QStringLiteral(OLM_READ_MSG_SCRIPT), path}, &out) != 0)
        return {};
    return QJsonDocument::fromJson(out).object();
}

QJsonObject ReadMsgWithMsgconvert(const QString& path, const QString& workFolder)
{
    const QString eml = workFolder + QStringLiteral("/msgconvert.eml");
    // Removing the earlier output first means that a run which exits 0 without writing leaves no
    // old file behind. The parser's error then fails the test.
    QFile::remove(eml);
    if (RunProgram(QStringLiteral("msgconvert"), {QStringLiteral("--outfile"), eml, path}) != 0)
        return {};
    QString error;
    const QJsonObject summary = PythonMimeParser::Parse(eml, &error);
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    return summary;
}
