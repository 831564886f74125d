#include "WriterLinkProtocol.h"

#include "TempFolder.h"

#include <QtEndian>

namespace WriterLink {

QString WriterProgramName()
{
    return QStringLiteral("Dravik Outlook Engine");
}

QString WriterSocketPath(const QString& windowTitle)
{
    return GetTempFolderPath() + windowTitle;
}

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
    const quint32 count = qFromLittleEndian<quint32>(buffer.constData() + 4);
    if (count > quint32(kMaxFramePayload))
        return -1;
    if (buffer.size() < kFrameHeaderSize + qsizetype(count))
        return 0;
    number = qFromLittleEndian<quint32>(buffer.constData());
    payload = buffer.mid(kFrameHeaderSize, count);
    buffer.remove(0, kFrameHeaderSize + count);
    return 1;
}

bool PutText(QByteArray& record, int offset, int units, const QString& text)
{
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
    for (int i = 0; i < units; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(field + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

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
    const qsizetype units = qMin<qsizetype>((payload.size() - 4) / 2, kMaxReasonUnits);
    for (qsizetype i = 0; i < units; ++i)
        reason.append(QChar(qFromLittleEndian<quint16>(payload.constData() + 4 + 2 * i)));
    return true;
}

} // namespace WriterLink
