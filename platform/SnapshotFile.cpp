/*
 * Parses a recovery snapshot header and checks it. ReadHead fills a 64 KiB buffer from the start
 * of the file, and ParseSnapshotBytes pulls two UTF-16LE path fields and four little-endian
 * integers out of it. ReadSnapshotFile then checks, in order, that the archive is present, the
 * magic matches, and the temporary folder was made.
 */
#include "SnapshotFile.h"

#include "CDirUtil.h"
#include "CWin32Handle.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

const char kMagic[] = "ORLP";

// Up to the first zero unit, and never past the field: a field without a terminator ends with it.
QString FieldText(const QByteArray& bytes, int offset)
{
    QString text;
    // A field is 260 units, so the archive path at 4 stops before 524, where the temporary folder
    // starts.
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

QByteArray ReadHead(const CWin32Handle& file)
{
    QByteArray bytes(Snapshot::kReadLimit, '\0');
    qint64 done = 0;
    // A short file leaves the rest of the buffer zero, which reads as empty fields and zero
    // values.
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
    // Padding to 64 KiB keeps every offset read below in range; e.g. a 10-byte input gets 65526
    // zero bytes.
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
        // The result is not looked at here; the isDir test below decides.
        CDirUtil::MakeFolderPath(content.tempFolder);
    }
    // An empty field also fails here, giving "Temp path  not found".
    if (content.tempFolder.isEmpty() || !QFileInfo(content.tempFolder).isDir()) {
        error = QStringLiteral("Temp path ") + content.tempFolder + QStringLiteral(" not found");
        return false;
    }
    return true;
}
