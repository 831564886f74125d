// Runs the seeds of the fuzz targets and every input a fuzz run ever found (kept under
// regressions/<target>/) through the targets' bodies: none may crash, hang, leak or leave a
// file behind. The sanitizer build runs this too.
#include "FuzzBodies.h"
#include "FuzzIniFile.h"
#include "FuzzSeeds.h"
#include "FuzzSnapshot.h"
#include "PrivateTmpDirTest.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

using FuzzBody = std::function<bool(const QByteArray& input, const QString& folder)>;

// Reads every file of the target's regressions folder in name order, so runs and failures come out
// in a stable order; a missing folder lists nothing and the test then runs only the seeds.
QList<FuzzInput> Regressions(const char* target)
{
    const QDir folder(QStringLiteral(OLM_FUZZ_REGRESSIONS "/") + QLatin1String(target));
    QList<FuzzInput> inputs;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened fails the test but is still replayed, with the empty bytes
        // readAll gives.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        inputs.append({name, file.readAll()});
    }
    return inputs;
}

class FuzzReplay : public PrivateTmpDirTest
{
protected:
    // Each input runs under a trace of its name and gets Base() of PrivateTmpDirTest as the folder
    // it must leave empty; a false result is what the body returns when files were left there.
    void Replay(const QList<FuzzInput>& inputs, const FuzzBody& body)
    {
        for (const FuzzInput& input : inputs) {
            SCOPED_TRACE(qPrintable(input.name));
            EXPECT_TRUE(body(input.bytes, Base())) << "the run left files behind";
        }
    }
};

// The reader bodies take no folder, so these wrappers drop it to fit the FuzzBody shape; they are
// compared only on their own result.
bool ReadItem(const QByteArray& input, const QString&)
{
    return FuzzItemReader(input);
}

bool ReadWriterFrames(const QByteArray& input, const QString&)
{
    return FuzzWriterFrames(input);
}

} // namespace

TEST_F(FuzzReplay, OpenArchive)
{
    Replay(OpenArchiveSeeds(), &FuzzOpenArchive);
    Replay(Regressions("fuzz_open_archive"), &FuzzOpenArchive);
}

TEST_F(FuzzReplay, ItemReader)
{
    Replay(ItemReaderSeeds(), &ReadItem);
    Replay(Regressions("fuzz_item_reader"), &ReadItem);
}

TEST_F(FuzzReplay, ItemToMessage)
{
    Replay(ItemToMessageSeeds(), &FuzzItemToMessage);
    Replay(Regressions("fuzz_item_to_message"), &FuzzItemToMessage);
}

TEST_F(FuzzReplay, Snapshot)
{
    Replay(SnapshotSeeds(), &FuzzSnapshotFile);
    Replay(Regressions("fuzz_snapshot"), &FuzzSnapshotFile);
}

TEST_F(FuzzReplay, UnpackMessage)
{
    Replay(UnpackMessageSeeds(), &FuzzUnpackMessage);
    Replay(Regressions("fuzz_unpack_message"), &FuzzUnpackMessage);
}

TEST_F(FuzzReplay, WriterFrames)
{
    Replay(WriterFramesSeeds(), &ReadWriterFrames);
    Replay(Regressions("fuzz_writer_frames"), &ReadWriterFrames);
}

TEST_F(FuzzReplay, WriterInput)
{
    Replay(WriterInputSeeds(), &FuzzWriterInput);
    Replay(Regressions("fuzz_writer_input"), &FuzzWriterInput);
}

TEST_F(FuzzReplay, IniFile)
{
    // The same adaptation as ReadItem, written inline because FuzzIniFile takes only the bytes.
    const FuzzBody body = [](const QByteArray& input, const QString&) { return FuzzIniFile(input); };
    Replay(IniFileSeeds(), body);
    Replay(Regressions("fuzz_ini_file"), body);
}
