// olm-preview-bench: times the item preview from a row click to the painted page, and watches
// memory and the preview's folders over many previews. Needs a display (run it under Xvfb):
//   olm-preview-bench [--clicks N] [--previews N]
// Prints JSON lines: the median time of N clicks on a 20 KB HTML mail and on a 5 MB mail with
// 20 attachments, then the resident memory before and after N previews in a row and the
// unpacked page folders left behind.
#include "CMemoryFolderTree.h"
#include "CMemoryGrid.h"
#include "CMemoryProgress.h"
#include "COlmEngine.h"
#include "CQuensoMailPreviewView.h"
#include "CWebBrowser2.h"
#include "ItemGridRow.h"
#include "OlmItemXml.h"
#include "OlmZipWriter.h"
#include "TempFolder.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Entry path prefix for both mails' item XML; the big mail's attachment entries sit below it,
// under kAttachments.
const QString kInbox = QStringLiteral("Local/com.microsoft.__Messages/Inbox/");
const QString kAttachments = kInbox + QStringLiteral("com.microsoft.__Attachments/");
constexpr int kColumns = 12;
constexpr int kBigAttachments = 20;
// Split evenly over kBigAttachments, so each attachment of the big mail is 5,000,000 / 20 =
// 250,000 bytes.
constexpr qsizetype kBigMessageBytes = 5 * 1000 * 1000;

// Appends table rows while the string's length in QChars is below bytes - 40, then closes the
// table; for 20,000 rows stop once the length reaches 19,960, and the last row plus the
// 22-character closing tags may carry it somewhat past 20,000.
QString HtmlOfAbout(qsizetype bytes)
{
    QString html = QStringLiteral("<html><head><style>td{padding:4px;border:1px solid #ccc}</style></head><body>"
                                  "<h2>Quarterly figures</h2><table>");
    for (int row = 0; html.size() < bytes - 40; ++row)
        html += QStringLiteral("<tr><td>Line %1</td><td>Region <b>North</b></td><td>%2 units</td>"
                               "<td><a href=\"https://example.com/%1\">details</a></td></tr>")
                    .arg(row)
                    .arg(row * 37 % 1000);
    return html + QStringLiteral("</table></body></html>");
}

// Xorshift generator (shifts 13, 17, 5) whose start state depends on the seed, keeping the low
// byte of each state; each seed gives its own sequence, so the twenty attachments differ.
QByteArray Pseudorandom(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x);
    }
    return bytes;
}

// Sender, recipient and received time are fixed; only the subject differs, and RowOf finds each
// mail's row by it.
OlmItemXml::Mail MailWith(const QString& subject)
{
    OlmItemXml::Mail mail;
    mail.subject = subject;
    mail.from = {{QStringLiteral("Ann Lee"), QStringLiteral("ann@example.com")}};
    mail.to = {{QStringLiteral("Bob Stone"), QStringLiteral("bob@example.com")}};
    mail.received = QStringLiteral("2011-06-21T23:48:10");
    return mail;
}

// Two mails: a 20 KB HTML mail and a 5 MB mail with 20 attachments.
QByteArray BuildArchive()
{
    QList<OlmZipItem> items;
    OlmItemXml::Mail html = MailWith(QStringLiteral("html"));
    html.htmlBody = HtmlOfAbout(20 * 1000);
    html.hasHtml = true;
    // The HTML mail is stored as the archive's first message entry.
    items.append({kInbox + QStringLiteral("message_00000.xml"), OlmItemXml::MailXml(html)});

    OlmItemXml::Mail big = MailWith(QStringLiteral("big"));
    big.body = QStringLiteral("Twenty files attached.");
    for (int n = 0; n < kBigAttachments; ++n) {
        const QString entry = kAttachments + QStringLiteral("big@example.com_%1").arg(n, 4, 10, QLatin1Char('0'));
        const QByteArray data = Pseudorandom(kBigMessageBytes / kBigAttachments, quint32(n));
        // Each attachment record names the entry written just below and carries its size of
        // 250,000 bytes.
        big.attachments.append({QStringLiteral("file %1.bin").arg(n), QStringLiteral("application/octet-stream"),
                                QStringLiteral("bin"), entry, QString(), data.size()});
        items.append({entry, data});
    }
    // The big mail's XML goes in after all twenty of its attachment entries.
    items.append({kInbox + QStringLiteral("message_00001.xml"), OlmItemXml::MailXml(big)});
    return OlmZipWriter::Build(OlmZipOptions{}, items, nullptr);
}

// Reads the resident-page count, the second field of /proc/self/statm, and multiplies it by 4,
// which assumes 4 KiB pages: "9000 6000 …" gives 24,000 KB. Returns -1 when the file cannot be
// read or has too few fields.
qint64 ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4 : -1;
}

// Counts every folder named page-* anywhere below the temp folder, nested ones included; main
// reports this as the unpacked pages left behind.
int CountPageFolders()
{
    int count = 0;
    QDirIterator it(GetTempFolderPath(), {QStringLiteral("page-*")}, QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// Times a click: from Arm to the first paint of the browser surface after the page has loaded.
// A page whose content was painted before the load event and not again counts from the load.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWebEngineView* web) : m_web(web)
    {
        // Records the load time on the clock that Arm restarts, so it is measured from the click.
        connect(web, &QWebEngineView::loadFinished, this, [this] {
            m_loaded = true;
            m_loadedMs = Now();
        });
    }

    // Resets the per-click state before each click; Wait depends on these flags starting out false
    // and -1.
    void Arm()
    {
        m_clock.start();
        m_loaded = false;
        m_paintedBeforeLoad = false;
        m_paintedMs = -1;
        // The filter goes on the view's focus proxy, the surface that receives the paint events.
        if (QWidget* surface = m_web->focusProxy())
            surface->installEventFilter(this);
    }

    // Milliseconds to the painted page, or -1 when it did not load and paint in time.
    double Wait(int timeoutMs)
    {
        // Pumps events in slices of up to 5 ms until a paint after the load is seen or the timeout
        // runs out.
        while (m_paintedMs < 0 && Now() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // When the content was painted before the load and nothing repaints for 500 ms after
            // it, the load time counts as the paint time: load at 120 ms, paint at 100 ms, no
            // later paint, and Wait returns 120.
            if (m_paintedMs < 0 && m_loaded && m_paintedBeforeLoad && Now() - m_loadedMs > 500) {
                m_paintedMs = m_loadedMs;
                ++m_paintedWithLoad;
            }
        }
        // A timeout is counted once, as not loaded or as loaded but not painted.
        if (m_paintedMs < 0)
            ++(m_loaded ? m_loadedNotPainted : m_notLoaded);
        return m_paintedMs;
    }

    // The three counters add up over every click of the run, and main prints them after the
    // series.
    double m_loadedMs = 0;
    int m_paintedWithLoad = 0;
    int m_loadedNotPainted = 0;
    int m_notLoaded = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A paint before the load only sets a flag; the first paint after it fixes the time, and
        // later ones change nothing.
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) {
            if (!m_loaded)
                m_paintedBeforeLoad = true;
            else if (m_paintedMs < 0)
                m_paintedMs = Now();
        }
        // Never swallows the event, so the surface still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    double Now() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    QElapsedTimer m_clock;
    QWebEngineView* m_web;
    bool m_loaded = false;
    bool m_paintedBeforeLoad = false;
    double m_paintedMs = -1;
};

struct Bench
{
    // Declared before the engine, since Open inserts the archive's root item into it before
    // scanning.
    CMemoryFolderTree tree;
    CMemoryProgress progress;
    std::unique_ptr<COlmEngine> engine;
    CMemoryGrid grid{kColumns};
    CQuensoMailPreviewView view;
    std::unique_ptr<PaintWatch> watch;
    double lastOpenMs = 0; // of the last click, the part until the engine and the view return
    // Per-click timings of the last MedianClick, sorted there so that their middle element is the
    // median main prints.
    QList<double> openTimes;
    QList<double> loadTimes;

    // Builds a fresh engine over the work folder, scans the archive and lists its inbox into the
    // grid. Only then does it hook the preview view, show it and attach the paint watch. True only
    // when exactly the two built mails are listed.
    bool Open(const QString& archive, const QString& work)
    {
        engine = std::make_unique<COlmEngine>(work);
        engine->m_hRootItem = tree.InsertItem(archive, 0, 9);
        engine->Hooks().progress = &progress;
        if (!engine->OpenArchive(archive) || !engine->ScanArchive(&tree, false))
            return false;
        engine->ListFolderItems(engine->TreeItemOfFolderPath(QStringLiteral("local\\inbox\\")), &grid, false, nullptr);
        engine->Hooks().preview = &view;
        view.resize(1000, 700);
        view.show();
        watch = std::make_unique<PaintWatch>(view.GetBodyDlg()->Browser()->View());
        return grid.RowCount() == 2;
    }

    int RowOf(const QString& subject) const
    {
        for (int row = 0; row < grid.RowCount(); ++row) {
            if (grid.Text(row, kCellSubject) == subject)
                return row;
        }
        // Returns -1 when no row has that subject.
        return -1;
    }

    // A click on the row as the list view and the frame handle it; milliseconds to the paint.
    double Click(int row)
    {
        QElapsedTimer timer;
        timer.start();
        watch->Arm();
        // Fills the preview's header and date from the row's grid cells before the engine opens
        // the item, as the list view does.
        view.SetHeader(grid.Text(row, kCellFrom), grid.Text(row, kCellSubject), 1, QString());
        view.SetDate(grid.Text(row, kCellDateTime));
        engine->m_pListGrid = &grid;
        const std::optional<COlmItemLocation> location = engine->ItemLocationOfRow(grid.Row(row));
        // Returns -1 without waiting when the row has no item location or opening the item yields
        // no page.
        if (!location || engine->OpenItem(1, *location).isEmpty())
            return -1;
        // Records the time up to the return of OpenItem, before the wait for the paint.
        lastOpenMs = double(timer.nsecsElapsed()) / 1e6;
        return watch->Wait(30000);
    }

    double MedianClick(int row, int clicks)
    {
        QList<double> times;
        openTimes.clear();
        loadTimes.clear();
        for (int i = 0; i < clicks; ++i) {
            times.append(Click(row));
            openTimes.append(lastOpenMs);
            loadTimes.append(watch->m_loadedMs);
        }
        std::sort(openTimes.begin(), openTimes.end());
        std::sort(loadTimes.begin(), loadTimes.end());
        std::sort(times.begin(), times.end());
        // Index size / 2 takes the upper of the two middle values for an even count: for 20
        // clicks, the eleventh fastest; failed clicks (-1) sort first.
        return times.isEmpty() ? -1 : times[times.size() / 2];
    }
};

// Uses the value after the first occurrence of the flag; a missing value gives the fallback, a
// non-numeric one gives 0.
int ArgumentAfter(const QStringList& args, const char* name, int fallback)
{
    const qsizetype at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int clicks = ArgumentAfter(args, "--clicks", 20);
    const int previews = ArgumentAfter(args, "--previews", 1000);

    // Holds both the generated archive and the engine's work folder; both are removed when main
    // returns.
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("preview.olm"));
    QFile file(archive);
    const QByteArray bytes = BuildArchive();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "olm-preview-bench: cannot write %s\n", qPrintable(archive));
        return 1;
    }
    file.close();

    Bench bench;
    if (!bench.Open(archive, folder.filePath(QStringLiteral("work/")))) {
        std::fprintf(stderr, "olm-preview-bench: the archive did not list\n");
        return 1;
    }
    const int html = bench.RowOf(QStringLiteral("html"));
    const int big = bench.RowOf(QStringLiteral("big"));
    bench.Click(html); // the browser engine starts on the first page
    const double htmlMs = bench.MedianClick(html, clicks);
    std::printf("{\"bench\":\"preview-click\",\"mail\":\"20 KB HTML\",\"clicks\":%d,\"median_ms\":%.1f,"
                "\"median_open_ms\":%.1f,\"median_loaded_ms\":%.1f}\n",
                clicks, htmlMs, bench.openTimes[bench.openTimes.size() / 2],
                bench.loadTimes[bench.loadTimes.size() / 2]);
    const double bigMs = bench.MedianClick(big, clicks);
    std::printf("{\"bench\":\"preview-click\",\"mail\":\"5 MB, 20 attachments\",\"archive_bytes\":%lld,"
                "\"clicks\":%d,\"median_ms\":%.1f,\"median_open_ms\":%.1f,\"median_loaded_ms\":%.1f}\n",
                static_cast<long long>(bytes.size()), clicks, bigMs, bench.openTimes[bench.openTimes.size() / 2],
                bench.loadTimes[bench.loadTimes.size() / 2]);
    std::fflush(stdout);

    // Resident memory before the long series of previews, compared with the figure after it to
    // show growth, which may be negative.
    const qint64 before = ResidentKilobytes();
    QElapsedTimer timer;
    timer.start();
    int failed = 0;
    for (int i = 0; i < previews; ++i) {
        // Every fourth preview (i % 4 == 3) is the big mail, so 1,000 previews are 250 big ones
        // and 750 HTML ones; a click returning -1 counts as failed.
        if (bench.Click(i % 4 == 3 ? big : html) < 0)
            ++failed;
    }
    const qint64 after = ResidentKilobytes();
    std::printf("{\"bench\":\"preview-series\",\"previews\":%d,\"failed\":%d,\"seconds\":%.1f,\"rss_before_kb\":%lld,"
                "\"rss_after_kb\":%lld,\"rss_growth_kb\":%lld,\"page_folders_left\":%d,\"not_loaded\":%d,"
                "\"loaded_not_painted\":%d,\"painted_with_load\":%d}\n",
                previews, failed, double(timer.elapsed()) / 1000, static_cast<long long>(before),
                static_cast<long long>(after), static_cast<long long>(after - before), CountPageFolders(),
                bench.watch->m_notLoaded, bench.watch->m_loadedNotPainted, bench.watch->m_paintedWithLoad);
    return 0;
}
