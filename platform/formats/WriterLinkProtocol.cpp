/*
 * Turns the link's messages into bytes and back: frames with an 8-byte little-endian header,
 * fixed-size command records whose text fields hold zero-terminated UTF-16LE, answer payloads, and
 * the eight-line status record that travels in a file. Each encoder has a matching reader using
 * the same layout: EncodeFrame with TakeFrame, PutText with GetText, AnswerPayload with
 * ReadAnswer, and EncodeStatus with DecodeStatus. Status reading is layered: ReadStatusFile loads
 * the bytes, DecodeStatus checks their size and turns them into text, and DecodeStatusText splits
 * the lines and parses the fields.
 */
#include "WriterLinkProtocol.h"

#include "CDirUtil.h"
#include "LocalSocketAddress.h"
#include "TempFolder.h"

#include <QtEndian>

#include <cerrno>

namespace WriterLink {

namespace {

const QLatin1String kLineEnd("\r\n");
const QLatin1String kSubjectMark("<SUBJECT>");
// Lines before the item's text, which is the rest of the record.
constexpr int kNumberedLines = 7;

enum StatusLine
{
    LineType = 1,
    LineName,
    LineTime,
    LineClassAndSubject,
    LineReadState,
    LineCounter,
    LinePriority,
};

// Builds a failed reading: read stays false and the record stays the default one, so nothing
// parsed before the failure reaches the caller.
StatusReading Unread(int line, const char* problem)
{
    StatusReading reading;
    reading.line = line;
    reading.problem = QString::fromLatin1(problem);
    return reading;
}

// Both overloads trim surrounding blanks first, so " 5 " reads as 5; an empty line or one with
// letters gives false, and the qint32 overload also rejects values outside 32 bits.
bool ReadNumber(const QString& line, qint64& value)
{
    bool ok = false;
    value = line.trimmed().toLongLong(&ok);
    return ok;
}

bool ReadNumber(const QString& line, qint32& value)
{
    bool ok = false;
    value = line.trimmed().toInt(&ok);
    return ok;
}

} // namespace

QString WriterProgramName()
{
    return QStringLiteral("Dravik Outlook Engine");
}

QString ConversionFileName()
{
    return QStringLiteral("EmlFile.Eml");
}

QString StatusFileName()
{
    return QStringLiteral("11comtextqz.t");
}

// The temporary folder path with the window title appended is handed to LocalSocketAddress, which
// gives the address in the platform's form.
QString WriterSocketPath(const QString& windowTitle)
{
    return LocalSocketAddress(GetTempFolderPath() + windowTitle);
}

// Example: a 1,204-byte save-item record under number 1126 becomes 1,212 bytes, with 1126 in bytes
// 0 to 3 and 1204 in bytes 4 to 7.
QByteArray EncodeFrame(quint32 number, const QByteArray& payload)
{
    QByteArray frame(kFrameHeaderSize, '\0');
    qToLittleEndian<quint32>(number, frame.data());
    qToLittleEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    return frame + payload;
}

int TakeFrame(QByteArray& buffer, quint32& number, QByteArray& payload)
{
    if (buffer.size() < kFrameHeaderSize)
        return 0;
    // The count is checked against the limit before waiting for the payload, so a corrupt header
    // is refused at once instead of making the caller buffer up to 4 GB.
    const quint32 count = qFromLittleEndian<quint32>(buffer.constData() + 4);
    if (count > quint32(kMaxFramePayload))
        return -1;
    // Example: with 10 bytes buffered and a count of 4, the frame needs 12 bytes, so 0 is returned
    // and the buffer is left untouched for the next read.
    if (buffer.size() < kFrameHeaderSize + qsizetype(count))
        return 0;
    number = qFromLittleEndian<quint32>(buffer.constData());
    payload = buffer.mid(kFrameHeaderSize, count);
    // The frame is removed only here, so the bytes of a following frame move to the front for the
    // next call.
    buffer.remove(0, kFrameHeaderSize + count);
    return 1;
}

bool PutText(QByteArray& record, int offset, int units, const QString& text)
{
    // The text needs one unit more than its length for the terminator: a field of 260 units takes
    // at most 259 characters. Units after the terminator keep whatever the record held before.
    if (offset < 0 || units <= 0 || text.size() >= units || offset + 2 * units > record.size())
        return false;
    char* field = record.data() + offset;
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), field + 2 * i);
    qToLittleEndian<quint16>(0, field + 2 * text.size());
    return true;
}

QString GetText(const QByteArray& record, int offset, int units)
{
    if (offset < 0 || units <= 0 || offset + 2 * units > record.size())
        return QString();
    const char* field = record.constData() + offset;
    QString text;
    // Stops at the first zero unit; a field filled to its end without a terminator yields all of
    // its units.
    for (int i = 0; i < units; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Out-of-range offsets are ignored when writing, and GetUInt32 reads them as 0, so a short record
// is never written or read past its end.
void PutUInt32(QByteArray& record, int offset, quint32 value)
{
    if (offset >= 0 && offset + 4 <= record.size())
        qToLittleEndian<quint32>(value, record.data() + offset);
}

quint32 GetUInt32(const QByteArray& record, int offset)
{
    if (offset < 0 || offset + 4 > record.size())
        return 0;
    return qFromLittleEndian<quint32>(record.constData() + offset);
}

QByteArray AnswerPayload(bool done, const QString& reason)
{
    QByteArray payload(4, '\0');
    PutUInt32(payload, 0, done ? 1 : 0);
    // Cutting the reason to 1,024 units keeps the payload at most 4 + 2,048 = 2,052 bytes, well
    // below the frame limit.
    const QString bounded = reason.left(kMaxReasonUnits);
    for (const QChar c : bounded) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        payload.append(unit, 2);
    }
    return payload;
}

bool ReadAnswer(const QByteArray& payload, bool& done, QString& reason)
{
    if (payload.size() < 4)
        return false;
    done = GetUInt32(payload, 0) != 0;
    reason.clear();
    // Halving rounds down, so a stray odd byte at the end is ignored; the cap is the same one
    // AnswerPayload applies.
    const qsizetype units = qMin<qsizetype>((payload.size() - 4) / 2, kMaxReasonUnits);
    for (qsizetype i = 0; i < units; ++i)
        reason.append(QChar(qFromLittleEndian<quint16>(payload.constData() + 4 + 2 * i)));
    return true;
}

QString FormatStatus(const StatusRecord& record)
{
    // Line ends in the subject would add lines and shift every later field, so they become blanks;
    // the item's text needs no such care because it comes last and decoding stops counting line
    // ends after the seventh.
    QString subject = record.Subject;
    subject.replace(QLatin1Char('\r'), QLatin1Char(' '));
    subject.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Empty name and class are written as the same defaults StatusRecord has, so those lines are
    // never empty in the file.
    const QString name = record.Name.isEmpty() ? QStringLiteral("NO") : record.Name;
    const QString messageClass = record.MessageClass.isEmpty() ? QStringLiteral("IPM.Note") : record.MessageClass;
    return record.Type + kLineEnd + name + kLineEnd + QString::number(record.ItemTime) + kLineEnd + messageClass +
           kSubjectMark + subject + kLineEnd + QString::number(record.ReadState) + kLineEnd +
           QString::number(record.Counter) + kLineEnd + QString::number(record.Priority) + kLineEnd + record.Text;
}

QByteArray EncodeStatus(const StatusRecord& record)
{
    return EncodeStatusText(FormatStatus(record));
}

QByteArray EncodeStatusText(const QString& lines)
{
    // Two bytes per UTF-16 unit, little-endian and with no byte-order mark, which is the form
    // DecodeStatus reads.
    QByteArray bytes(lines.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(lines.utf16(), lines.size(), bytes.data());
    return bytes;
}

StatusReading DecodeStatusText(const QString& text)
{
    // Only the first seven line ends count: the last line is the item's own text.
    QString lines[kNumberedLines];
    qsizetype from = 0;
    for (int i = 0; i < kNumberedLines; ++i) {
        const qsizetype end = text.indexOf(kLineEnd, from);
        if (end < 0)
            return Unread(i + 2, "The status file has fewer than eight lines");
        lines[i] = text.mid(from, end - from);
        from = end + kLineEnd.size();
    }
    StatusReading reading;
    StatusRecord& record = reading.record;
    record.Type = lines[LineType - 1];
    record.Name = lines[LineName - 1];
    const QString& classAndSubject = lines[LineClassAndSubject - 1];
    // The first mark splits the line, so a subject that itself contains the mark keeps it.
    const qsizetype mark = classAndSubject.indexOf(kSubjectMark);
    if (mark < 0)
        return Unread(LineClassAndSubject, "The status file has no subject line");
    record.MessageClass = classAndSubject.left(mark);
    record.Subject = classAndSubject.mid(mark + kSubjectMark.size());
    // All four numbers are parsed before any is checked, and the first failing one in line order
    // is reported; the partly filled record is dropped because Unread returns a fresh reading.
    const struct
    {
        int line;
        bool read;
    } numbers[] = {
        {LineTime, ReadNumber(lines[LineTime - 1], record.ItemTime)},
        {LineReadState, ReadNumber(lines[LineReadState - 1], record.ReadState)},
        {LineCounter, ReadNumber(lines[LineCounter - 1], record.Counter)},
        {LinePriority, ReadNumber(lines[LinePriority - 1], record.Priority)},
    };
    for (const auto& number : numbers) {
        if (!number.read)
            return Unread(number.line, "The status file holds a number that does not read as one");
    }
    // Everything after the seventh line end, including further line ends, is the item's text; it
    // may be empty.
    record.Text = text.mid(from);
    reading.read = true;
    return reading;
}

StatusReading DecodeStatus(const QByteArray& fileBytes)
{
    if (fileBytes.isEmpty())
        return Unread(0, "The status file is empty");
    // Each UTF-16 unit takes two bytes, so an odd size is refused before anything is decoded.
    if (fileBytes.size() % 2 != 0)
        return Unread(0, "The status file has an odd number of bytes: it is not UTF-16 text");
    if (fileBytes.size() > kMaxStatusFileSize)
        return Unread(0, "The status file is too large");
    QString text(fileBytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(fileBytes.constData(), text.size(), text.data());
    return DecodeStatusText(text);
}

StatusReading ReadStatusFile(const QString& path)
{
    QByteArray bytes;
    int code = 0;
    // The read is bounded by the same size limit; on failure the error code separates a missing
    // file from one that is too large or cannot be read.
    if (CDirUtil::ReadWholeFile(path, kMaxStatusFileSize, bytes, &code))
        return DecodeStatus(bytes);
    // A missing file counts as a successful reading of the default record.
    if (code == ENOENT) {
        StatusReading reading;
        reading.read = true;
        return reading;
    }
    if (code == EFBIG)
        return Unread(0, "The status file is too large");
    // Any other failure leaves line at 0 and read false, and the problem text carries the system's
    // message for the error code.
    StatusReading reading;
    reading.problem = QStringLiteral("The status file cannot be read: %1").arg(qt_error_string(code));
    return reading;
}

} // namespace WriterLink
