// olm-bench eml ARCHIVE OUTDIR: lists every folder into in-memory grids as the message list
// does, then opens every mail row into an in-memory preview as the preview does, copies each
// built message to OUTDIR as <n>.eml (n from 1, in listing order) and prints one line per
// message; the figure is messages per second, the OpenItem calls alone timed.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "ItemGridRow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

struct ListedFolder
{
    QString path;
    std::unique_ptr<CMemoryGrid> grid;
};

std::vector<ListedFolder> ListFolders(COlmEngine& engine)
{
    std::vector<ListedFolder> folders;
    CMemoryListView view;
    engine.m_pListView = &view;
    for (qsizetype i = 0; i < engine.m_folderKeys.size(); ++i) {
        auto grid = std::make_unique<CMemoryGrid>(kMessageListColumns);
        engine.ListFolderItems(engine.m_folderKeys[i], grid.get(), false, nullptr);
        folders.push_back({engine.m_folderPaths[i], std::move(grid)});
    }
    engine.m_pListView = nullptr;
    return folders;
}

// Not QFile::copy: it syncs each copy to the disk, and on a busy disk that wait spills over into
// the next message's timed build.
bool CopyMessage(const QString& from, const QString& to)
{
    std::error_code error;
    return std::filesystem::copy_file(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                                      std::filesystem::copy_options::overwrite_existing, error);
}

} // namespace

int RunEml(const QStringList& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: olm-bench eml ARCHIVE OUTDIR\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args.mid(0, 1), "eml", archive))
        return failed;
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "olm-bench: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    COlmEngine& engine = archive.Engine();
    archive.Scan();
    const std::vector<ListedFolder> folders = ListFolders(engine);

    CMemoryPreview preview;
    engine.Hooks().preview = &preview;
    qint64 n = 0;
    qint64 messages = 0;
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    for (const ListedFolder& folder : folders) {
        engine.m_pListGrid = folder.grid.get();
        for (int row = 0; row < folder.grid->RowCount(); ++row) {
            // Calendar, task and note rows carry their kind's label in place of the folder path.
            if (folder.grid->Text(row, kCellFolderName) != folder.path)
                continue;
            JsonLine line;
            line.Add("n", ++n).Add("folder", folder.path).Add("subject", folder.grid->Text(row, kCellSubject));
            const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(folder.grid->Row(row));
            preview.m_attachments.clear();
            timer.start();
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            nanoseconds += timer.nsecsElapsed();
            const QString copy = out.filePath(QStringLiteral("%1.eml").arg(n));
            if (eml.isEmpty() || !CopyMessage(eml, copy)) {
                line.Add("error", QStringLiteral("no message")).Print();
                continue;
            }
            ++messages;
            line.Add("bytes", QFileInfo(copy).size()).Add("attachments", qint64(preview.m_attachments.size())).Print();
        }
    }
    engine.Hooks().preview = nullptr;
    engine.m_pListGrid = nullptr;
    const double seconds = double(nanoseconds) / 1e9;
    JsonLine()
        .Add("messages", messages)
        .Add("seconds", seconds)
        .Add("messages_per_s", PerSecond(messages, seconds))
        .Print();
    return 0;
}
