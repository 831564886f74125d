// olm-bench open-item ARCHIVE SUBJECT FOLDER: what the viewer does when the user clicks the mail
// with that subject and opens its attachments: the folder is listed into a grid, the row is
// previewed (the item's message built into the work folder), the message is unpacked into a
// page as the preview's body view does, and each attachment is copied out as opening it does
// (into FOLDER). Prints the time and the attachments' names and sizes; for the memory benchmark.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "CMessageUnpacker.h"
#include "ItemGridRow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Unpacks the previewed message and copies every attachment out; false when nothing could be.
bool OpenPreviewedItem(const QString& page, const QString& folder, JsonLine& line)
{
    const QString unpacked = folder + QStringLiteral("/page");
    const QString copies = folder + QStringLiteral("/copies");
    QDir().mkpath(unpacked);
    QDir().mkpath(copies);
    CMessageUnpacker unpacker;
    if (!unpacker.UnpackFile(page, unpacked))
        return false;
    QStringList attachments;
    int copy = 0;
    for (const CMessageUnpacker::Attachment& part : unpacker.Attachments()) {
        const QString target = copies + QStringLiteral("/%1").arg(++copy);
        if (!QFile::copy(part.Path, target))
            return false;
        attachments << QStringLiteral("%1 (%2 bytes)").arg(part.Name).arg(QFileInfo(target).size());
    }
    line.Add("attachments", attachments.join(QStringLiteral(", ")));
    return true;
}

} // namespace

int RunOpenItem(const QStringList& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: olm-bench open-item ARCHIVE SUBJECT FOLDER\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(args.mid(0, 1), "open-item", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    engine.ScanSignatures();
    CMemoryListView view;
    CMemoryPreview preview;
    engine.m_pListView = &view;
    engine.Hooks().preview = &preview;
    QElapsedTimer timer;
    timer.start();
    int opened = 0;
    JsonLine line;
    for (qsizetype i = 0; i < engine.m_folderKeys.size() && opened == 0; ++i) {
        CMemoryGrid grid(kMessageListColumns);
        engine.ListFolderItems(engine.m_folderKeys[i], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        for (int row = 0; row < grid.RowCount() && opened == 0; ++row) {
            if (grid.Text(row, kCellSubject) != args[1])
                continue;
            const std::optional<COlmItemLocation> location = engine.ItemLocationOfRow(grid.Row(row));
            const QString page = location ? engine.OpenItem(0, *location) : QString();
            if (page.isEmpty() || !OpenPreviewedItem(page, args[2], line))
                opened = -1;
            else
                opened = 1;
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.Hooks().preview = nullptr;
    line.Add("opened", qint64(opened)).Add("seconds", double(timer.nsecsElapsed()) / 1e9).Print();
    if (opened != 1)
        std::fprintf(stderr, "olm-bench: the mail \"%s\" cannot be opened\n", qPrintable(args[1]));
    return opened == 1 ? 0 : 1;
}
