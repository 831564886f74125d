// olm-bench pst ARCHIVE OUT.pst: lists every folder as the message list does, opens every row
// into its message as an export run does and stores it into one new store, by the folder's path
// and kind; the figures are items per second (the store's calls alone timed), the store's size
// against the archive's, and the process's memory at the end.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "CPstStore.h"
#include "OlmFolderClass.h"
#include "WriterLinkProtocol.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); 0 when unknown.
qint64 StatusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

int RunPst(const QStringList& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: olm-bench pst ARCHIVE OUT.pst\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args.mid(0, 1), "pst", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    archive.Scan();
    CPstStore store;
    if (!store.Create(args[1], QFileInfo(args[0]).completeBaseName())) {
        std::fprintf(stderr, "olm-bench: %s\n", qPrintable(store.ErrorString()));
        return 1;
    }
    CMemoryListView view;
    CMemoryPreview preview;
    engine.m_pListView = &view;
    engine.Hooks().preview = &preview;
    qint64 items = 0;
    qint64 failed = 0;
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    for (qsizetype i = 0; i < engine.m_folderKeys.size(); ++i) {
        CMemoryGrid grid(kMessageListColumns);
        engine.ListFolderItems(engine.m_folderKeys[i], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        const int kind = FolderKindFromClass(engine.ContainerClassForFolder(engine.m_folderKeys[i]));
        timer.start();
        store.SelectFolder(engine.m_folderPaths[i], kind);
        nanoseconds += timer.nsecsElapsed();
        for (int row = 0; row < grid.RowCount(); ++row) {
            const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(grid.Row(row));
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            QFile file(eml);
            if (eml.isEmpty() || !file.open(QIODevice::ReadOnly)) {
                ++failed;
                continue;
            }
            const QByteArray mime = file.readAll();
            const QString status = engine.m_status.Format();
            timer.start();
            // Read back as the writer reads the status file.
            const bool saved = store.SaveItem(mime, WriterLink::DecodeStatusText(status).record);
            nanoseconds += timer.nsecsElapsed();
            saved ? ++items : ++failed;
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.Hooks().preview = nullptr;
    const qint64 pstBytes = qint64(store.FileSize());
    store.Close();
    const double seconds = double(nanoseconds) / 1e9;
    JsonLine()
        .Add("items", items)
        .Add("failed", failed)
        .Add("seconds", seconds)
        .Add("items_per_s", PerSecond(items, seconds))
        .Add("archive_bytes", archive.Bytes())
        .Add("pst_bytes", pstBytes)
        .Add("pst_to_archive", archive.Bytes() > 0 ? double(pstBytes) / double(archive.Bytes()) : 0.0)
        .Add("rss_kb", StatusKilobytes("VmRSS"))
        .Add("peak_rss_kb", StatusKilobytes("VmHWM"))
        .Print();
    return failed == 0 ? 0 : 1;
}
