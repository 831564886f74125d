// olm-bench list ARCHIVE [--rows]: lists every folder into an in-memory grid (contacts into
// an in-memory card grid) as the message list does, one line per folder and, with --rows,
// one per row; the figure is listed items (rows and cards) per second, the listing calls
// alone timed.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "ItemGridRow.h"

#include <QElapsedTimer>

namespace {

void PrintRows(const QString& folder, const CMemoryGrid& grid)
{
    for (int row = 0; row < grid.RowCount(); ++row) {
        JsonLine()
            .Add("folder", folder)
            .Add("from", grid.Text(row, kCellFrom))
            .Add("subject", grid.Text(row, kCellSubject))
            .Add("date", grid.Text(row, kCellDateTime))
            .Add("icon", qint64(grid.Image(row, kCellIcon)))
            .Add("importance", qint64(grid.Image(row, kCellImportance)))
            .Add("attachment", qint64(grid.Image(row, kCellAttachment)))
            .Print();
    }
}

} // namespace

int RunList(const QStringList& args)
{
    QStringList rest = args;
    const bool printRows = rest.removeAll(QStringLiteral("--rows")) > 0;
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(rest, "list", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    archive.Scan();

    qint64 items = 0;
    qint64 nanoseconds = 0;
    QElapsedTimer timer;
    for (qsizetype i = 0; i < engine.m_folderKeys.size(); ++i) {
        CMemoryGrid grid(kMessageListColumns);
        CMemoryListView view;
        engine.m_pListView = &view;
        timer.start();
        engine.ListFolderItems(engine.m_folderKeys[i], &grid, false, nullptr);
        nanoseconds += timer.nsecsElapsed();
        const int cards = view.m_cardGrid.m_nCardCount;
        items += grid.RowCount() + cards;
        JsonLine()
            .Add("folder", engine.m_folderPaths[i])
            .Add("rows", qint64(grid.RowCount()))
            .Add("cards", qint64(cards))
            .Print();
        if (printRows)
            PrintRows(engine.m_folderPaths[i], grid);
    }
    engine.m_pListView = nullptr;
    const double seconds = double(nanoseconds) / 1e9;
    JsonLine().Add("items", items).Add("seconds", seconds).Add("items_per_s", PerSecond(items, seconds)).Print();
    return 0;
}
