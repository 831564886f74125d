// olm-bench-listview: the message list view under a long listing.
//   olm-bench-listview make N OUTPUT        writes an archive in the real layout whose inbox holds N mails
//                                           of about 8 KB each
//   olm-bench-listview run ARCHIVE [FOLDER] [--show SECONDS] [--planner] [--cards]
// run lists the folder (its path text, e.g. "local\inbox\"; the largest folder when none is
// named) into a shown list view as the main window does, pumping events between items, and
// prints: the time until the first rows were painted and until the last row was in the grid,
// the resident memory before and after and per row, and what scrolling from the top to the
// bottom read from files. With --show it keeps the window open for a screenshot.
#include "BenchSupport.h"

#include "CApplicationLook.h"

#include "CContactCardGrid.h"
#include "CItemGridModel.h"
#include "CItemReportCtrl.h"
#include "COlmEngine.h"
#include "CQuensoListView.h"
#include "OlmFixtureBuilder.h"
#include "OlmItemXml.h"
#include "OlmZipWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

COlmEngine* g_engine = nullptr;

bool PumpEvents()
{
    QCoreApplication::processEvents();
    return false;
}

// A field of /proc/self/status (in kB) or /proc/self/io.
qint64 ProcField(const char* file, const QByteArray& name)
{
    QFile proc(QString::fromLatin1(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = proc.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith(QByteArray(name + ':')))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int MakeArchive(const QStringList& args)
{
    if (args.size() != 2)
        return 2;
    const int count = args[0].toInt();
    QFile out(args[1]);
    if (count <= 0 || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    OlmZipWriter writer(out, OlmZipOptions{});
    bool ok = writer.AddDirectory(QStringLiteral("Local/"));
    ok = ok && writer.AddDirectory(QStringLiteral("Local/com.microsoft.__Messages/"));
    for (int message = 0; ok && message < count; ++message) {
        OlmItemXml::Mail mail = OlmFixtureBuilder::MailFor(message);
        mail.body = mail.body.repeated(qMax(1, 3000 / qMax<qsizetype>(1, mail.body.size())));
        ok = writer.AddFile(
            QStringLiteral("Local/com.microsoft.__Messages/Inbox/message_%1.xml").arg(message, 6, 10, QLatin1Char('0')),
            OlmItemXml::MailXml(mail));
    }
    ok = ok && writer.AddDirectory(QStringLiteral("Local/com.microsoft.__Messages/Inbox/"));
    ok = ok && writer.Finish();
    JsonLine().Add("archive", args[1]).Add("mails", qint64(count)).Add("bytes", out.size()).Print();
    return ok ? 0 : 1;
}

TreeItem LargestFolder(COlmEngine& engine)
{
    TreeItem best = 0;
    qsizetype most = -1;
    for (qsizetype i = 0; i < engine.m_folderKeys.size(); ++i) {
        const COlmFolderEntry* entry = engine.m_folderIndex.Find(engine.m_folderKeys[i]);
        const qsizetype size = entry != nullptr ? entry->m_offsets.size() : 0;
        if (size > most) {
            most = size;
            best = engine.m_folderKeys[i];
        }
    }
    return best;
}

int RunView(QStringList args)
{
    int showSeconds = 0;
    const qsizetype show = args.indexOf(QStringLiteral("--show"));
    if (show >= 0 && show + 1 < args.size()) {
        showSeconds = args[show + 1].toInt();
        args.remove(show, 2);
    }
    const bool planner = args.removeAll(QStringLiteral("--planner")) > 0;
    const bool cards = args.removeAll(QStringLiteral("--cards")) > 0;
    BenchArchive archive;
    if (args.isEmpty() || !archive.Open(args[0]))
        return 1;
    COlmEngine& engine = archive.Engine();
    engine.ScanArchive(&archive.Tree(), false);
    const TreeItem folder = args.size() > 1 ? engine.TreeItemOfFolderPath(args[1]) : LargestFolder(engine);
    g_engine = &engine;

    CQuensoListView view;
    view.resize(1200, 700);
    view.setWindowTitle(QStringLiteral("List view"));
    view.show();
    QCoreApplication::processEvents();
    const qint64 rssBefore = ProcField("/proc/self/status", "VmRSS");

    CItemReportCtrl* grid = view.GridCtrl();
    QElapsedTimer timer;
    qint64 firstPaintedNs = -1;
    struct PaintWatch : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                onPaint();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        if (firstPaintedNs < 0 && grid->model()->rowCount() > 0)
            firstPaintedNs = timer.nsecsElapsed();
    };
    grid->viewport()->installEventFilter(&watch);

    view.ClearListing();
    view.SetFolder(archive.Tree().ItemText(folder), QIcon(), planner ? 1 : 0, cards ? 13 : 10, false);
    view.SetListing(1);
    engine.Hooks().stop = PumpEvents;
    engine.m_pListView = &view;
    timer.start();
    engine.ListFolderItems(folder, view.Grid(), false, nullptr);
    view.SetListing(0);
    if (planner)
        view.AddPlannerEvents(engine.m_events);
    const int rows = view.UpdateCount(QIcon());
    const qint64 lastRowNs = timer.nsecsElapsed();
    QCoreApplication::processEvents();
    const qint64 rssAfter = ProcField("/proc/self/status", "VmRSS");

    // Top to bottom a page at a time, each page painted.
    const qint64 readBefore = ProcField("/proc/self/io", "rchar");
    const qint64 callsBefore = ProcField("/proc/self/io", "syscr");
    QScrollBar* bar = grid->verticalScrollBar();
    QElapsedTimer scrollTimer;
    scrollTimer.start();
    int pages = 0;
    for (int value = 0; value <= bar->maximum(); value += qMax(1, bar->pageStep()), ++pages) {
        bar->setValue(value);
        grid->viewport()->repaint();
    }
    const double scrollSeconds = double(scrollTimer.nsecsElapsed()) / 1e9;
    const qint64 readBytes = ProcField("/proc/self/io", "rchar") - readBefore;
    const qint64 readCalls = ProcField("/proc/self/io", "syscr") - callsBefore;
    bar->setValue(0);

    JsonLine()
        .Add("folder", archive.Tree().ItemText(folder))
        .Add("rows", qint64(rows))
        .Add("cards", qint64(view.CardGrid()->m_nCardCount))
        .Add("first_rows_painted_s", double(firstPaintedNs) / 1e9)
        .Add("last_row_s", double(lastRowNs) / 1e9)
        .Add("rss_before_kb", rssBefore)
        .Add("rss_after_kb", rssAfter)
        .Add("bytes_per_row", rows > 0 ? double(rssAfter - rssBefore) * 1024.0 / rows : 0.0)
        .Add("scroll_pages", qint64(pages))
        .Add("scroll_s", scrollSeconds)
        .Add("scroll_read_bytes", readBytes)
        .Add("scroll_read_calls", readCalls)
        .Print();
    engine.m_pListView = nullptr;
    if (showSeconds > 0) {
        view.GridCtrl()->SelectFirstRow();
        QTimer::singleShot(showSeconds * 1000, qApp, &QCoreApplication::quit);
        return QApplication::exec();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CApplicationLook::Apply(CApplicationLook::kDefaultCommand);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == QLatin1String("make"))
        return MakeArchive(args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("run"))
        return RunView(args.mid(1));
    std::fprintf(stderr, "usage: olm-bench-listview make N OUTPUT | run ARCHIVE [FOLDER] [--show SECONDS] "
                         "[--planner] [--cards]\n");
    return 2;
}
