/*
 * Finishes an .eml file written for an item: the item type goes in front of the subject, the date
 * becomes the item's time, and an RTF file, when given, supplies the body as plain text. The
 * item's property text becomes the body when the message has none, and otherwise goes to
 * ExtraInformation.txt in the folder. The incoming file is renamed aside with a "_" suffix and the
 * finished message is written in its place through a part file; a failed write puts the incoming
 * file back.
 */
#include "EmlFinishing.h"

#include "CEmailMessage.h"
#include "CharsetConversion.h"
#include "EngineLog.h"
#include "ItemPropertyText.h"
#include "OlmDateText.h"
#include "RtfToPlainText.h"

#include <QFile>

namespace {

// The line tags of a property text.
const QString kItemOpen = QStringLiteral("<ITEM>");
const QString kItemClose = QStringLiteral("</ITEM>");

// The property text as HTML paragraphs: the values are escaped, the line tags become <p>.
QString PropertyTextAsHtml(const QString& propertyText)
{
    // Escaped first, then the escaped tags are swapped, so only line tags become markup. Example:
    // "<ITEM>a<b</ITEM>" gives "<p>a&lt;b</p>".
    QString html = propertyText.toHtmlEscaped();
    html.replace(kItemOpen.toHtmlEscaped(), QLatin1String("<p>"));
    html.replace(kItemClose.toHtmlEscaped(), QLatin1String("</p>"));
    return html;
}

QString PropertyTextAsTaggedText(const QString& propertyText)
{
    QString text = propertyText;
    text.replace(kItemOpen, QLatin1String("<p>"));
    text.replace(kItemClose, QLatin1String("</p>"));
    return text;
}

bool WriteExtraInformation(const QString& folder, const QString& propertyText)
{
    // Tags are removed and the text written in the local 8-bit encoding with text-mode line
    // endings.
    QString text = propertyText;
    text.remove(kItemOpen);
    text.remove(kItemClose);
    QFile file(folder + QStringLiteral("ExtraInformation.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toLocal8Bit();
    return file.write(bytes) == bytes.size();
}

// The finished message goes out through a part file and back to its path with CR LF after it,
// copied a block at a time.
bool SaveAndAppend(CEmailMessage& message, const QString& folder, const QString& target)
{
    // A fixed part name in the folder; a leftover one is removed first.
    const QString part = folder + QStringLiteral("temp12as.part");
    QFile::remove(part);
    if (!message.SaveEml(part))
        return false;
    QFile in(part);
    // An empty part file counts as a failed save.
    if (!in.open(QIODevice::ReadOnly) || in.size() == 0)
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    constexpr qint64 kBlock = 1024 * 1024;
    bool written = true;
    while (written) {
        const QByteArray block = in.read(kBlock);
        // An empty read ends the copy; it is a success only at the end of the part file, not on a
        // read error.
        if (block.isEmpty()) {
            written = in.atEnd();
            break;
        }
        written = out.write(block) == block.size();
    }
    // The CR LF follows the message, and everything is flushed before success is declared.
    written = written && out.write("\r\n", 2) == 2 && out.flush();
    out.close();
    // A failed copy removes the target; the caller then restores the incoming file.
    if (!written)
        out.remove();
    return written;
}

} // namespace

// Text made only of the characters below counts as empty. Example: "&#0;" gives an empty string,
// while "a" comes back unchanged.
QString EmptyIfFiller(const QString& text)
{
    static const QString filler = QStringLiteral("\x01\t\n\r #&.0;");
    for (const QChar c : text) {
        if (!filler.contains(c))
            return text;
    }
    return QString();
}

QDateTime FileTimeToDateOrNow(qint64 fileTime)
{
    const QDateTime local = OleDateFromFileTime(fileTime);
    // Invalid times and years up to 1900 are taken as unset and replaced by the current local
    // time.
    if (!local.isValid() || local.date().year() <= 1900)
        return QDateTime::currentDateTime();
    return local;
}

QString ReadRtfFile(const QString& path, qint64* length)
{
    QFile file(path);
    // length is set on every path, to 0 when the file cannot be opened.
    if (!file.open(QIODevice::ReadOnly)) {
        *length = 0;
        return QString();
    }
    const QByteArray bytes = file.readAll();
    *length = bytes.size();
    const QString wide = DecodeUtf16LeText(bytes);
    const QString narrow = DecodeCharsetText(bytes, QStringLiteral("ansi"));
    // The bytes are decoded both as UTF-16LE and as ANSI and the longer text kept; on a tie the
    // UTF-16 one.
    return wide.size() >= narrow.size() ? wide : narrow;
}

bool FinishEmlWithCdo(const QString& folder, const QString& emlPath, const QString& propertyText,
                      const QString& rtfFile, qint64 itemTime, const QString& typeText)
{
    // Item dates in the property text are formatted before use in either the body or
    // ExtraInformation.txt.
    const QString properties = FormatItemTextDates(propertyText);
    CEmailMessage message;
    if (!message.LoadEml(emlPath)) {
        qCDebug(lcEngine) << "message" << emlPath << "not finished: it cannot be loaded";
        return false;
    }
    // Example: type "Task" and subject "Call" give "Task:Call".
    message.SetSubject(typeText + QLatin1Char(':') + message.Subject());
    message.SetDate(FileTimeToDateOrNow(itemTime));
    if (!rtfFile.isEmpty()) {
        qint64 length = 0;
        // The decoded RTF is handed to the converter as Latin-1 bytes.
        const QString plain = RtfToPlainText(ReadRtfFile(rtfFile, &length).toLatin1());
        // An RTF text of only filler characters clears the HTML body; the plain alternative is
        // still added.
        message.SetHtmlBody(EmptyIfFiller(plain).isEmpty() ? QString()
                                                           : QStringLiteral("<html><body><p>") + plain.toHtmlEscaped() +
                                                                 QStringLiteral("</p></body></html>"));
        message.AddPlainTextAlternativeBody(plain);
    }
    // Only when both bodies are empty or filler does the property text become the body; otherwise
    // it is written beside the message.
    if (EmptyIfFiller(message.TextBody()).isEmpty() && EmptyIfFiller(message.HtmlBody()).isEmpty()) {
        message.SetHtmlBody(QStringLiteral("<html><body>") + PropertyTextAsHtml(properties) +
                            QStringLiteral("</body></html>"));
        message.AddPlainTextAlternativeBody(PropertyTextAsTaggedText(properties));
    } else if (!WriteExtraInformation(folder, properties)) {
        qCDebug(lcEngine) << "message" << emlPath << "not finished: ExtraInformation.txt cannot be written";
        return false;
    }
    // The message as it came in stays beside the finished one; an older copy there is not replaced.
    const QString previous = emlPath + QLatin1Char('_');
    // QFile::rename does not overwrite, so an existing "_" copy stops the finishing here with the
    // message left at its path.
    if (!QFile::rename(emlPath, previous)) {
        qCDebug(lcEngine) << "message" << emlPath << "not finished: it cannot be moved aside";
        return false;
    }
    if (!SaveAndAppend(message, folder, emlPath)) {
        // The half-written target is removed before the incoming file returns to its path.
        QFile::remove(emlPath);
        QFile::rename(previous, emlPath);
        qCDebug(lcEngine) << "message" << emlPath << "not finished: it cannot be saved";
        return false;
    }
    return true;
}
