/*
 * Reads the viewer's status file into this record. Load handles a missing, unreadable or oversized
 * file and passes the bytes to Parse. Parse decodes them as UTF-16, takes seven CR LF lines as
 * fields and keeps the remainder as the item's text.
 */
#include "CWriterStatus.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr int kNumberedLines = 7;
const QLatin1String kSubjectMark("<SUBJECT>");

// Trims before reading, so " 42 " gives 42; an empty or non-numeric line gives false.
bool ReadNumber(const QString& line, qint64& value)
{
    bool ok = false;
    value = line.trimmed().toLongLong(&ok);
    return ok;
}

bool ReadInt(const QString& line, qint32& value)
{
    bool ok = false;
    value = line.trimmed().toInt(&ok);
    return ok;
}

} // namespace

CWriterStatus::CWriterStatus()
    : Type(QStringLiteral("EMAIL")), Name(QStringLiteral("NO")), MessageClass(QStringLiteral("IPM.Note"))
{
}

bool CWriterStatus::Parse(const QByteArray& file, QString* reason)
{
    // Sets the reason only when the caller passed one; every failure below returns false through
    // this.
    const auto fail = [reason](const char* text) {
        if (reason)
            *reason = QString::fromLatin1(text);
        return false;
    };
    if (file.isEmpty())
        return fail("The status file is empty");
    if (file.size() % 2 != 0)
        return fail("The status file has an odd number of bytes: it is not UTF-16 text");
    if (file.size() > kMaxFileSize)
        return fail("The status file is too large");
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(file.constData()), file.size() / 2);
    // Only the first seven line ends count: the last line is the item's own text.
    QStringList lines;
    qsizetype from = 0;
    // Stops at the seventh CR LF. Text after it, CR LFs included, stays whole as the item's text,
    // so a body of many lines is kept.
    for (int i = 0; i < kNumberedLines; ++i) {
        const qsizetype end = text.indexOf(QLatin1String("\r\n"), from);
        if (end < 0)
            return fail("The status file has fewer than eight lines");
        lines.append(text.mid(from, end - from));
        from = end + 2;
    }
    // Filled aside so that a failure below leaves *this as it was.
    CWriterStatus parsed;
    parsed.Type = lines[0];
    parsed.Name = lines[1];
    // Splits at the first mark: "IPM.Note<SUBJECT>Hi" gives class "IPM.Note" and subject "Hi"; any
    // later mark stays in the subject.
    const qsizetype mark = lines[3].indexOf(kSubjectMark);
    if (mark < 0)
        return fail("The status file has no subject line");
    parsed.MessageClass = lines[3].left(mark);
    parsed.Subject = lines[3].mid(mark + kSubjectMark.size());
    if (!ReadNumber(lines[2], parsed.ItemTime) || !ReadInt(lines[4], parsed.ReadState) ||
        !ReadInt(lines[5], parsed.Counter) || !ReadInt(lines[6], parsed.Priority))
        return fail("The status file holds a number that does not read as one");
    parsed.Text = text.mid(from);
    *this = parsed;
    return true;
}

bool CWriterStatus::Load(const QString& path, QString* reason)
{
    QFile file(path);
    // A missing file is not an error: the record falls back to the default mail item.
    if (!file.exists()) {
        *this = CWriterStatus();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = QStringLiteral("The status file cannot be read: %1").arg(file.errorString());
        return false;
    }
    // Checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxFileSize) {
        if (reason)
            *reason = QStringLiteral("The status file is too large");
        return false;
    }
    return Parse(file.readAll(), reason);
}
