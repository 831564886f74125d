#include "DocumentFormats.h"

#include "CWriterMessage.h"
#include "HtmlToText.h"
#include "WriterLinkProtocol.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

QString Joined(const QList<CWriterAddress>& addresses)
{
    QStringList parts;
    for (const CWriterAddress& address : addresses)
        parts.append(address.Display());
    return parts.join(QStringLiteral("; "));
}

QDateTime SentTime(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    if (message.Date.isValid())
        return message.Date;
    if (status.ItemTime > WriterLink::kFileTimeUnixEpoch)
        return QDateTime::fromMSecsSinceEpoch((status.ItemTime - WriterLink::kFileTimeUnixEpoch) / 10000, Qt::UTC);
    return QDateTime();
}

// OLM plain bodies often carry the HTML body's markup.
bool LooksLikeHtml(const QString& text)
{
    const QString start = text.left(2048).trimmed();
    return start.startsWith(QLatin1Char('<')) && (start.contains(QLatin1String("<html"), Qt::CaseInsensitive) ||
                                                  start.contains(QLatin1String("<body"), Qt::CaseInsensitive) ||
                                                  start.contains(QLatin1String("<div"), Qt::CaseInsensitive) ||
                                                  start.contains(QLatin1String("<!doctype"), Qt::CaseInsensitive));
}

// The mail's own style sheet must neither hide the header block nor lay anything over it: the
// block starts from the initial style, its cells from the browser's own, every rule of the
// block outranks the mail's (inline and important), and it is drawn above the mail's content.
const char kHeaderBlockStyle[] =
    "all:initial!important;display:block!important;position:relative!important;z-index:2147483647!important;"
    "background:#fff!important;color:#000!important;font:10pt sans-serif!important;visibility:visible!important;"
    "opacity:1!important;margin:0 0 8px 0!important;padding:4px 0!important";
const char kHeaderPartStyle[] = "all:revert!important;font:inherit!important;color:inherit!important;"
                                "visibility:inherit!important";

QString HeaderTableHtml(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    const QString part = QString::fromLatin1(kHeaderPartStyle);
    QString html = QStringLiteral("<div style=\"%1\"><table style=\"%2;border-collapse:collapse!important\">\n")
                       .arg(QString::fromLatin1(kHeaderBlockStyle), part);
    for (const auto& [label, value] : HeaderBlock(message, status)) {
        html += QStringLiteral("<tr style=\"%1\"><th style=\"%1;font-weight:bold!important;text-align:left!important;"
                               "vertical-align:top!important;padding:0 1em 0 0!important\">")
                    .arg(part) +
                label.toHtmlEscaped() + QStringLiteral(":</th><td style=\"%1;padding:0!important\">").arg(part) +
                value.toHtmlEscaped() + QStringLiteral("</td></tr>\n");
    }
    return html + QStringLiteral("</table><hr style=\"%1\"></div>\n").arg(part);
}

// The page's body tag, passing over tags inside comments (mail for one client often keeps a
// second body tag in a conditional comment).
QRegularExpressionMatch BodyTagOutsideComments(const QString& html)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body(\\s[^>]*)?>"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto it = bodyTag.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype opened = html.lastIndexOf(QLatin1String("<!--"), match.capturedStart());
        const qsizetype closed = html.lastIndexOf(QLatin1String("-->"), match.capturedStart());
        if (opened < 0 || closed > opened)
            return match;
    }
    return {};
}

QString EmbedImages(const QString& html, const CWriterMessage& message)
{
    static const QRegularExpression reference(QStringLiteral("cid:[^\"'\\s>)]+"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const CWriterAttachment* part = message.FindInlinePart(match.captured());
        if (!part)
            continue;
        out += QStringView(html).mid(last, match.capturedStart() - last);
        out += QStringLiteral("data:") + part->mimeType + QStringLiteral(";base64,") +
               QString::fromLatin1(part->data.ReadAll().toBase64());
        last = match.capturedEnd();
    }
    return out + QStringView(html).mid(last);
}

// The page is written in UTF-8 whatever the body's markup declared.
QString DeclaredAsUtf8(const QString& html)
{
    static const QRegularExpression declared(QStringLiteral("(<meta[^>]*charset\\s*=\\s*[\"']?)([A-Za-z0-9_.:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.replace(declared, QStringLiteral("\\1utf-8"));
    return out;
}

// Puts markup into the page's head: right after its opening tag; in a head of its own after the
// root's tag when there is none; else at the start, after a document type (which comes first).
QString InsertIntoHead(const QString& html, const QString& markup)
{
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression root(QStringLiteral("<html(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    if (const QRegularExpressionMatch match = head.match(out); match.hasMatch())
        return out.insert(match.capturedEnd(), markup);
    if (const QRegularExpressionMatch match = root.match(out); match.hasMatch())
        return out.insert(match.capturedEnd(), QStringLiteral("<head>") + markup + QStringLiteral("</head>"));
    if (const QRegularExpressionMatch match = doctype.match(out); match.hasMatch())
        return out.insert(match.capturedEnd(), markup);
    return markup + out;
}

// Browsers and the PDF step show the page's title; a body without one gets the subject.
QString WithTitle(const QString& html, const QString& subject)
{
    if (html.contains(QLatin1String("<title"), Qt::CaseInsensitive))
        return html;
    return InsertIntoHead(html, QStringLiteral("<title>") + subject.toHtmlEscaped() + QStringLiteral("</title>"));
}

// What the preview lets a mail do, for browsers that open the file: no scripts, nothing from
// the network (pages, frames, images, styles, fonts); the file's own parts (sources: "data:",
// and "cid:" in a web archive) and the mail's own styles only. Browsers honour the policy from
// the page's head, ahead of what it governs.
QString ContentPolicyMeta(const QString& sources)
{
    return QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src %1; "
                          "media-src %1; font-src %1; style-src 'unsafe-inline'; form-action 'none'; "
                          "base-uri 'none'\">\n")
        .arg(sources);
}

QString WithContentPolicy(const QString& html, const QString& sources)
{
    return InsertIntoHead(html, ContentPolicyMeta(sources));
}

// A refresh would take the browser to another address, which no content policy stops: the
// element stays, without its effect.
QString WithoutRefresh(const QString& html)
{
    static const QRegularExpression refresh(QStringLiteral("(<meta\\s[^>]*?)http-equiv(\\s*=\\s*[\"']?\\s*refresh)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    return out.replace(refresh, QStringLiteral("\\1data-inactive-http-equiv\\2"));
}

QString TextAsHtml(const QString& text)
{
    return QStringLiteral("<div style=\"white-space:pre-wrap;font-family:sans-serif\">") + text.toHtmlEscaped() +
           QStringLiteral("</div>\n");
}

QString PageHead(const QString& subject)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           subject.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
}

} // namespace

QString DocumentHtmlBody(const CWriterMessage& message)
{
    if (!message.HtmlBody.isEmpty())
        return DeclaredAsUtf8(message.HtmlBody);
    return LooksLikeHtml(message.TextBody) ? DeclaredAsUtf8(message.TextBody) : QString();
}

QString DocumentSubject(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    return message.Subject.isEmpty() ? status.Subject : message.Subject;
}

QList<QPair<QString, QString>> HeaderBlock(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    QList<QPair<QString, QString>> lines;
    lines.append({QStringLiteral("From"), message.From.Display()});
    const QDateTime sent = SentTime(message, status);
    lines.append(
        {QStringLiteral("Sent"),
         sent.isValid() ? QLocale::c().toString(sent, QStringLiteral("dddd, MMMM d, yyyy h:mm AP")) : QString()});
    lines.append({QStringLiteral("To"), Joined(message.To)});
    if (!message.Cc.isEmpty())
        lines.append({QStringLiteral("Cc"), Joined(message.Cc)});
    lines.append({QStringLiteral("Subject"), DocumentSubject(message, status)});
    const QStringList attachments = message.AttachmentNames();
    if (!attachments.isEmpty())
        lines.append({QStringLiteral("Attachments"), attachments.join(QStringLiteral("; "))});
    return lines;
}

QString PlainBody(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    if (!message.TextBody.isEmpty())
        return LooksLikeHtml(message.TextBody) ? HtmlToText(message.TextBody) : message.TextBody;
    if (!message.HtmlBody.isEmpty())
        return HtmlToText(message.HtmlBody);
    return status.Text;
}

QByteArray MakeTextDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    QString text;
    for (const auto& [label, value] : HeaderBlock(message, status))
        text += label + QStringLiteral(": ") + value + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    QString body = PlainBody(message, status);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text += body;
    if (!text.endsWith(QLatin1String("\r\n")))
        text += QStringLiteral("\r\n");
    return QByteArray(kUtf8Bom) + text.toUtf8();
}

QByteArray RtfEscape(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                continue;
            out += "\\par\n";
        } else if (c == u'\n') {
            out += "\\par\n";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            // \u takes a signed 16-bit number; "?" is what readers without Unicode show.
            out += "\\u" + QByteArray::number(qint16(c)) + '?';
        }
    }
    return out;
}

QByteArray MakeRtfDocument(const CWriterMessage& message, const WriterLink::StatusRecord& status)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                     "\\viewkind4\\pard\\f0\\fs20\n";
    for (const auto& [label, value] : HeaderBlock(message, status))
        rtf += "{\\b " + RtfEscape(label) + ":}\\tab " + RtfEscape(value) + "\\par\n";
    rtf += "\\par\n" + RtfEscape(PlainBody(message, status)) + "\\par\n}\n";
    return rtf;
}

QByteArray MakeHtmlPage(const CWriterMessage& message, const WriterLink::StatusRecord& status, bool embedImages)
{
    const QString header = HeaderTableHtml(message, status);
    QString html = DocumentHtmlBody(message);
    if (html.isEmpty()) {
        html = PageHead(DocumentSubject(message, status)) + header + TextAsHtml(PlainBody(message, status)) +
               QStringLiteral("</body>\n</html>\n");
    } else {
        if (embedImages)
            html = EmbedImages(html, message);
        html = WithTitle(html, DocumentSubject(message, status));
        const QRegularExpressionMatch match = BodyTagOutsideComments(html);
        if (match.hasMatch())
            html.insert(match.capturedEnd(), QLatin1Char('\n') + header);
        else
            html = PageHead(DocumentSubject(message, status)) + header + html + QStringLiteral("\n</body>\n</html>\n");
    }
    html =
        WithContentPolicy(WithoutRefresh(html), embedImages ? QStringLiteral("data:") : QStringLiteral("data: cid:"));
    // The byte-order mark outranks any charset the body's own markup declares.
    return embedImages ? QByteArray(kUtf8Bom) + html.toUtf8() : html.toUtf8();
}
