/*
 * Drives the recovery snapshot parser and file reader with fuzz bytes. FuzzSnapshotFile parses the
 * bytes, aborts when either path comes back longer than its field, and only when the named
 * temporary folder lies inside the run's folder writes the bytes there as a file, reads it with
 * ReadSnapshotFile, and then removes the file and every folder left below. Its result is whether
 * the folder ended empty. SnapshotBytes lays out the seeds: magic at the start, both paths as
 * UTF-16LE at their fixed offsets.
 */
#include "FuzzSnapshot.h"

#include "CDirUtil.h"
#include "FuzzSeeds.h"
#include "SnapshotFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdlib>

namespace {

QByteArray SnapshotBytes(const QString& archive, const QString& temp, const QByteArray& magic, int size)
{
    QByteArray bytes(size, '\0');
    // The magic is cut to the buffer size, so a buffer shorter than it holds only its first bytes.
    bytes.replace(0, qMin(magic.size(), size), magic.left(size));
    const auto put = [&bytes](int offset, const QString& text) {
        // A character is written only when both its bytes fit, so a short buffer cuts the text
        // instead of writing past its end.
        for (qsizetype i = 0; i < text.size() && offset + 2 * i + 1 < bytes.size(); ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + offset + 2 * i);
    };
    put(Snapshot::kArchivePathOffset, archive);
    put(Snapshot::kTempFolderOffset, temp);
    return bytes;
}

bool LiesInside(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    // The trailing slash keeps the folder itself and siblings out: with folder /t/a, /t/a/x passes
    // but /t/ab and /t/a do not; any ".." in the raw path fails even when cleaning would resolve
    // it inside.
    return clean.startsWith(QDir::cleanPath(folder) + QLatin1Char('/')) && !path.contains(QStringLiteral(".."));
}

} // namespace

bool FuzzSnapshotFile(const QByteArray& input, const QString& folder)
{
    const SnapshotContent content = ParseSnapshotBytes(input);
    // A path longer than its field is a parser fault; aborting makes the fuzzer record the input.
    if (content.archivePath.size() > Snapshot::kFieldUnits || content.tempFolder.size() > Snapshot::kFieldUnits)
        std::abort();
    if (LiesInside(content.tempFolder, folder)) {
        const QString path = folder + QStringLiteral("/snapshot.orlonp");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(input);
            file.close();
            SnapshotContent read;
            QString error;
            ReadSnapshotFile(path, read, error);
        }
        QFile::remove(path);
        // Whatever the check made below the folder goes with this run.
        for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            CDirUtil::DeleteFolderTree(folder + QLatin1Char('/') + name);
    }
    // Hidden and system entries count too, so even a dot-file left behind fails the run.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

QList<FuzzInput> SnapshotSeeds()
{
    const QByteArray magic("ORLP");
    return {
        {QStringLiteral("good.orlonp"),
         SnapshotBytes(QStringLiteral("/"), QStringLiteral("/nonexistent"), magic, 1076)},
        {QStringLiteral("short.orlonp"), SnapshotBytes(QStringLiteral("/tmp/a.olm"), QString(), magic, 600)},
        {QStringLiteral("foreign.orlonp"), SnapshotBytes(QStringLiteral("x"), QStringLiteral("y"), "PK\x03\x04", 1076)},
        {QStringLiteral("unterminated.orlonp"), QByteArray(2048, 'A')},
    };
}
