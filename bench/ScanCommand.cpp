// olm-bench scan ARCHIVE: times the signature scan and the index pass, then lists the folders.
#include "BenchSupport.h"

#include <QElapsedTimer>

namespace {

// Counts of item entries and attachment entries for one folder.
struct FolderCounts
{
    qint64 items = 0;
    qint64 attachments = 0;
};

// A nonzero flag counts as an attachment and a zero flag as an item, so flags {0, 3, 0} give 2
// items and 1 attachment.
FolderCounts CountEntries(const COlmFolderEntry& folder)
{
    FolderCounts counts;
    for (quint32 flag : folder.m_attachmentFlags)
        (flag ? counts.attachments : counts.items)++;
    return counts;
}

} // namespace

int RunScan(const QStringList& args)
{
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args, "scan", archive))
        return failed;
    COlmEngine& engine = archive.Engine();

    // ScanRecords and IndexEntries are timed separately, each converted from nanoseconds to
    // seconds.
    QElapsedTimer timer;
    timer.start();
    engine.ScanRecords();
    const double scanSeconds = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    engine.IndexEntries(COlmEngine::ScratchFolderPath());
    const double indexSeconds = double(timer.nsecsElapsed()) / 1e9;
    // ReportDamage runs after both timings, so its cost is not part of them.
    archive.ReportDamage();

    // The folder totals are summed first, for the summary line.
    FolderCounts total;
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        const FolderCounts counts = CountEntries(engine.m_folderIndex.At(i));
        total.items += counts.items;
        total.attachments += counts.attachments;
    }
    JsonLine()
        .Add("archive", args[0])
        .Add("bytes", archive.Bytes())
        .Add("local_headers", qint64(engine.m_localHeaderOffsets.size()))
        .Add("descriptors", qint64(engine.m_descriptorOffsets.size()))
        .Add("folders", qint64(engine.m_folderPaths.size()))
        .Add("items", total.items)
        .Add("attachments", total.attachments)
        .Add("scan_seconds", scanSeconds)
        .Add("index_seconds", indexSeconds)
        .Add("scan_mb_per_s", MegabytesPerSecond(archive.Bytes(), scanSeconds))
        .Print();

    // After the summary, one JSON line per folder follows with its path, its tree label path, its
    // icon and its counts.
    for (qsizetype i = 0; i < engine.m_folderIndex.Count(); ++i) {
        const COlmFolderEntry& folder = engine.m_folderIndex.At(i);
        const FolderCounts counts = CountEntries(folder);
        JsonLine()
            .Add("folder", engine.FolderPathOfTreeItem(folder.m_key))
            .Add("tree_path", archive.Tree().LabelPathBelow(folder.m_key, archive.Root()))
            .Add("icon", qint64(archive.Tree().ItemImage(folder.m_key)))
            .Add("items", counts.items)
            .Add("attachments", counts.attachments)
            .Print();
    }
    // Once the archive has opened, the command always returns 0.
    return 0;
}
