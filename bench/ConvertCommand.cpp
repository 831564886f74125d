// olm-bench convert ARCHIVE OUTDIR [--format msg,txt,rtf,doc,html,mhtml,eml] [--writer]: turns
// every mail of the archive into its message as an export does (the message copied into a
// conversion folder, the status record written beside it), then converts it into
// OUTDIR/<n>.<format>: with the writer's converters in this process, or with --writer through
// the writer program beside olm-bench, one save-item command over its socket per file. Prints
// one line per format; the figure is messages per second, the conversions alone timed.
#include "BenchSupport.h"

#include "CMemoryGrid.h"
#include "CMemoryListView.h"
#include "CMemoryPreview.h"
#include "CPstEngineLink.h"
#include "CWriterConversion.h"
#include "ItemGridRow.h"
#include "TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <map>

namespace {

// name is what --format accepts and the report prints, code selects the converter, and suffix is
// the file extension; html output ends in .HTML.
struct Format
{
    const char* name;
    int code;
    const char* suffix;
};

constexpr Format kFormats[] = {
    {"msg", WriterLink::Format::kMsg, "msg"},    {"txt", WriterLink::Format::kTxt, "txt"},
    {"rtf", WriterLink::Format::kRtf, "rtf"},    {"doc", WriterLink::Format::kDoc, "doc"},
    {"html", WriterLink::Format::kHtml, "HTML"}, {"mhtml", WriterLink::Format::kMhtml, "mht"},
    {"eml", WriterLink::Format::kEml, "eml"},
};

// Kept per format; nanoseconds hold conversion time only, and bytes the sizes of the written
// files.
struct Tally
{
    qint64 messages = 0;
    qint64 failures = 0;
    qint64 bytes = 0;
    qint64 nanoseconds = 0;
};

bool ParseFormats(const QString& list, QList<Format>& formats)
{
    // Empty entries are skipped, one unknown name rejects the whole list, and a repeated name is
    // converted twice into the same file; "," alone yields no formats and fails.
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto found = std::find_if(std::begin(kFormats), std::end(kFormats),
                                        [&name](const Format& f) { return name == QLatin1String(f.name); });
        if (found == std::end(kFormats))
            return false;
        formats.append(*found);
    }
    return !formats.isEmpty();
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // True only when every byte reached the truncated file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int RunConvert(const QStringList& args)
{
    QList<Format> formats;
    QStringList rest = args;
    // --writer may stand anywhere and is removed from every position.
    const bool throughWriter = rest.removeAll(QStringLiteral("--writer")) > 0;
    const qsizetype option = rest.indexOf(QStringLiteral("--format"));
    // A --format with no value after it stays in rest and fails the count check: "A B --format"
    // leaves three arguments.
    if (option >= 0 && option + 1 < rest.size()) {
        if (!ParseFormats(rest[option + 1], formats))
            rest.clear();
        rest.remove(option, 2);
    } else {
        formats = QList<Format>(std::begin(kFormats), std::end(kFormats));
    }
    if (rest.size() != 2) {
        std::fprintf(stderr,
                     "usage: olm-bench convert ARCHIVE OUTDIR [--format msg,txt,rtf,doc,html,mhtml,eml] [--writer]\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument(rest.mid(0, 1), "convert", archive))
        return failed;
    const QDir out(rest[1]);
    // mkpath also creates OUTDIR itself.
    const QString conversion = out.filePath(QStringLiteral(".conversion"));
    if (!QDir().mkpath(conversion)) {
        std::fprintf(stderr, "olm-bench: cannot create %s\n", qPrintable(conversion));
        return 1;
    }
    CPstEngineLink writer;
    if (throughWriter && !writer.Launch()) {
        std::fprintf(stderr, "olm-bench: the writer program beside olm-bench does not start\n");
        return 1;
    }
    // One status file and one message slot serve every message, each overwriting the previous
    // message's.
    const QString statusPath = GetTempFolderPath() + WriterLink::StatusFileName();
    const QString messagePath = conversion + QLatin1Char('/') + WriterLink::ConversionFileName();

    COlmEngine& engine = archive.Engine();
    archive.Scan();
    CMemoryListView view;
    CMemoryPreview preview;
    // The list view and preview hooks stay set for the whole loop and are cleared after it.
    engine.m_pListView = &view;
    engine.Hooks().preview = &preview;
    std::map<int, Tally> tallies;
    qint64 n = 0;
    QElapsedTimer timer;
    for (qsizetype f = 0; f < engine.m_folderKeys.size(); ++f) {
        CMemoryGrid grid(kMessageListColumns);
        engine.ListFolderItems(engine.m_folderKeys[f], &grid, false, nullptr);
        engine.m_pListGrid = &grid;
        for (int row = 0; row < grid.RowCount(); ++row) {
            // Only rows whose folder cell holds this folder's path count as mails.
            if (grid.Text(row, kCellFolderName) != engine.m_folderPaths[f])
                continue;
            const auto location = engine.ItemLocationOfRow(grid.Row(row));
            const QString eml = location ? engine.OpenItem(0, *location) : QString();
            const QString status = engine.m_status.Format();
            // QFile::copy does not overwrite, so the previous message is removed first.
            QFile::remove(messagePath);
            if (eml.isEmpty() || !QFile::copy(eml, messagePath) ||
                !WriteBytes(statusPath, QByteArray(reinterpret_cast<const char*>(status.utf16()), status.size() * 2)))
                continue;
            // n counts only messages that reached conversion, so output names run 1, 2, 3 without
            // gaps; earlier failures are skipped silently.
            ++n;
            for (const Format& format : formats) {
                // For example, the third message's html output is OUTDIR/3.HTML.
                const QString target = out.filePath(QStringLiteral("%1.").arg(n) + QLatin1String(format.suffix));
                Tally& tally = tallies[format.code];
                QString reason;
                // Only the conversion call is timed, not the opening or copying of the message.
                timer.start();
                const bool done =
                    throughWriter ? writer.SaveItem(conversion, target, format.code)
                                  : CWriterConversion::Convert(conversion, statusPath, target, format.code, &reason);
                tally.nanoseconds += timer.nsecsElapsed();
                // The in-process converters fill reason themselves; the writer's reason is fetched
                // only after a failure.
                if (!done && throughWriter)
                    reason = writer.LastError();
                if (!done) {
                    ++tally.failures;
                    JsonLine().Add("n", n).Add("format", QLatin1String(format.name)).Add("error", reason).Print();
                    continue;
                }
                ++tally.messages;
                tally.bytes += QFileInfo(target).size();
            }
        }
        engine.m_pListGrid = nullptr;
    }
    engine.m_pListView = nullptr;
    engine.Hooks().preview = nullptr;
    for (const Format& format : formats) {
        // operator[] gives a zero tally to a format that never ran, so every requested format
        // still gets a line, with 0 messages per second.
        const Tally& tally = tallies[format.code];
        const double seconds = double(tally.nanoseconds) / 1e9;
        JsonLine()
            .Add("format", QLatin1String(format.name))
            .Add("road", throughWriter ? QStringLiteral("writer program") : QStringLiteral("converters"))
            .Add("messages", tally.messages)
            .Add("failures", tally.failures)
            .Add("bytes", tally.bytes)
            .Add("seconds", seconds)
            .Add("messages_per_s", PerSecond(tally.messages, seconds))
            .Print();
    }
    // Conversion failures show up in the printed lines, not in the exit code.
    return 0;
}
