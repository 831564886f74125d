/*
 * Reads and writes the fixed snapshot header. It holds two UTF-16LE path fields of 260 units, at 4
 * and 524, and little-endian integers at 1044, 1052, 1060 and 1068. Parsing pads the input to 64
 * KiB with zeros, so every offset is in range. ReadSnapshotFile parses first, then checks, and
 * makes the temporary folder only after the magic matched. Writing builds a zero-filled 1076-byte
 * header, so the bytes between fields stay zero, and saves it through QSaveFile.
 */
#include "SnapshotFile.h"

#include "CDirUtil.h"
#include "CWin32Handle.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

namespace {

const char kMagic[] = "ORLP";

// Up to the first zero unit, and never past the field: a field without a terminator ends with it.
QString FieldText(const QByteArray& bytes, int offset)
{
    QString text;
    // Reads at most 260 units; e.g. the archive field at 4 ends at 524, where the temporary
    // folder's field starts, and that one ends at 1044.
    for (int i = 0; i < Snapshot::kFieldUnits; ++i) {
        const quint16 unit = qFromLittleEndian<quint16>(bytes.constData() + offset + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

template <typename T>
T ValueAt(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

// False when the text and its terminator do not fit the field.
bool PutFieldText(QByteArray& bytes, int offset, const QString& text)
{
    // 259 units fit: the buffer is zero-filled, so the unit after the text is always zero.
    if (text.size() >= Snapshot::kFieldUnits)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + offset + 2 * i);
    return true;
}

template <typename T>
void PutValue(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian<T>(value, bytes.data() + offset);
}

QByteArray ReadHead(const CWin32Handle& file)
{
    QByteArray bytes(Snapshot::kReadLimit, '\0');
    qint64 done = 0;
    // Stops at the limit or at the first read that returns nothing or fails; the rest stays zero.
    while (done < Snapshot::kReadLimit) {
        const qint64 got = file.ReadAt(done, bytes.data() + done, Snapshot::kReadLimit - done);
        if (got <= 0)
            break;
        done += got;
    }
    return bytes;
}

} // namespace

SnapshotContent ParseSnapshotBytes(const QByteArray& raw)
{
    QByteArray bytes = raw.left(Snapshot::kReadLimit);
    // Pads to 64 KiB so every offset read below is in range; a 10-byte input gets 65526 zeros.
    bytes.append(QByteArray(Snapshot::kReadLimit - bytes.size(), '\0'));
    SnapshotContent content;
    content.archivePath = FieldText(bytes, Snapshot::kArchivePathOffset);
    content.tempFolder = FieldText(bytes, Snapshot::kTempFolderOffset);
    content.value1044 = ValueAt<qint64>(bytes, 1044);
    content.value1052 = ValueAt<quint32>(bytes, 1052);
    content.scanMode = ValueAt<quint32>(bytes, 1060);
    content.value1068 = ValueAt<quint32>(bytes, 1068);
    return content;
}

bool ReadSnapshotFile(const QString& path, SnapshotContent& content, QString& error)
{
    error.clear();
    CWin32Handle file;
    if (!file.OpenExclusiveRead(path)) {
        error = QStringLiteral("Unable to open file");
        return false;
    }
    const QByteArray bytes = ReadHead(file);
    file.Close();
    content = ParseSnapshotBytes(bytes);

    if (content.archivePath.isEmpty() || !QFileInfo::exists(content.archivePath)) {
        error = QStringLiteral("File ") + content.archivePath + QStringLiteral(" not found");
        return false;
    }
    // Checked before anything is made on disk: a foreign file must not create folders.
    if (!bytes.startsWith(kMagic)) {
        error = QStringLiteral("invalid snapshot file");
        return false;
    }
    if (!content.tempFolder.isEmpty()) {
        if (!content.tempFolder.endsWith(QLatin1Char('/')))
            content.tempFolder += QLatin1Char('/');
        // Its result is not checked; the isDir test below decides.
        CDirUtil::MakeFolderPath(content.tempFolder);
    }
    if (content.tempFolder.isEmpty() || !QFileInfo(content.tempFolder).isDir()) {
        error = QStringLiteral("Temp path ") + content.tempFolder + QStringLiteral(" not found");
        return false;
    }
    return true;
}

QByteArray SnapshotFileBytes(const SnapshotContent& content)
{
    QByteArray bytes(Snapshot::kHeaderSize, '\0');
    // Only the four magic bytes are copied, not the string's terminator.
    bytes.replace(0, 4, QByteArray(kMagic, 4));
    if (!PutFieldText(bytes, Snapshot::kArchivePathOffset, content.archivePath) ||
        !PutFieldText(bytes, Snapshot::kTempFolderOffset, content.tempFolder))
        return {};
    // The 8-byte value fills 1044 to 1052; the values at 1060 and 1068 each leave four zero bytes
    // before them.
    PutValue<qint64>(bytes, 1044, content.value1044);
    PutValue<quint32>(bytes, 1052, content.value1052);
    PutValue<quint32>(bytes, 1060, content.scanMode);
    PutValue<quint32>(bytes, 1068, content.value1068);
    return bytes;
}

bool WriteSnapshotFile(const QString& path, const SnapshotContent& content, QString& error)
{
    error.clear();
    const QByteArray bytes = SnapshotFileBytes(content);
    if (bytes.isEmpty()) {
        // Names the archive path if that is the one too long, else the temporary folder.
        const QString tooLong =
            content.archivePath.size() >= Snapshot::kFieldUnits ? content.archivePath : content.tempFolder;
        error = QStringLiteral("The path ") + tooLong + QStringLiteral(" is too long for a snapshot file");
        return false;
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a failure keeps any
    // earlier file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Unable to create file");
        return false;
    }
    return true;
}
