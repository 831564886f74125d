// Writes the seed inputs of the fuzz targets, one folder per target:
//   olm-fuzz-seeds OUTDIR
// OUTDIR/fuzz_open_archive holds an archive of every fixture variant, OUTDIR/fuzz_item_reader
// item files of every kind, OUTDIR/fuzz_item_to_message the same items with their attachments,
// OUTDIR/fuzz_unpack_message messages as the preview unpacks them.
// OUTDIR/fuzz_writer_frames streams of what the writer program sends.
// OUTDIR/fuzz_ini_file settings files.
#include "FuzzIniFile.h"
#include "FuzzSeeds.h"
#include "FuzzSnapshot.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool WriteSeeds(const QDir& out, const char* target, const QList<FuzzInput>& seeds)
{
    const QDir folder(out.filePath(QString::fromLatin1(target)));
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    for (const FuzzInput& seed : seeds) {
        QFile file(folder.filePath(seed.name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(seed.bytes) != seed.bytes.size())
            return false;
    }
    std::printf("%s: %lld seeds\n", target, static_cast<long long>(seeds.size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: olm-fuzz-seeds OUTDIR\n");
        return 2;
    }
    const QDir out(QFile::decodeName(argv[1]));
    if (!WriteSeeds(out, "fuzz_open_archive", OpenArchiveSeeds()) ||
        !WriteSeeds(out, "fuzz_item_reader", ItemReaderSeeds()) ||
        !WriteSeeds(out, "fuzz_item_to_message", ItemToMessageSeeds()) ||
        !WriteSeeds(out, "fuzz_snapshot", SnapshotSeeds()) ||
        !WriteSeeds(out, "fuzz_unpack_message", UnpackMessageSeeds()) ||
        !WriteSeeds(out, "fuzz_writer_frames", WriterFramesSeeds()) ||
        !WriteSeeds(out, "fuzz_writer_input", WriterInputSeeds()) ||
        !WriteSeeds(out, "fuzz_ini_file", IniFileSeeds())) {
        std::fprintf(stderr, "olm-fuzz-seeds: cannot write the seeds below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
