// olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR) [--folder KEY]: runs the
// real export road (a listing without a grid) over every folder of the archive, or over the one
// whose folder path is KEY, into numbered EML files, one MBOX file or a Maildir store, and
// prints items saved, left out, failed and the rate; the figure is messages per second of the
// whole run (reading, converting and writing).
#include "BenchSupport.h"

#include "CMailStore.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

namespace {

enum class ExportTarget
{
    Eml,
    Mbox,
    Maildir,
    // --imap URL [--user U] [--password-env VAR] [--cafile F] joins here with the IMAP client.
};

struct ExportOptions
{
    QString archive;
    ExportTarget target = ExportTarget::Eml;
    QString destination;
    QString folder;
};

std::optional<ExportOptions> ParseExportOptions(const QStringList& args)
{
    if (args.isEmpty())
        return std::nullopt;
    ExportOptions options;
    options.archive = args[0];
    bool targetSet = false;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--folder")) {
            options.folder = value;
            continue;
        }
        if (targetSet)
            return std::nullopt;
        if (name == QLatin1String("--eml"))
            options.target = ExportTarget::Eml;
        else if (name == QLatin1String("--mbox"))
            options.target = ExportTarget::Mbox;
        else if (name == QLatin1String("--maildir"))
            options.target = ExportTarget::Maildir;
        else
            return std::nullopt;
        options.destination = value;
        targetSet = true;
    }
    if (!targetSet || args.size() % 2 == 0)
        return std::nullopt;
    return options;
}

// Sets the engine's export settings and targets for the chosen output; false when it can't.
bool SetUpTarget(COlmEngine& engine, const ExportOptions& options, CMailStore& store)
{
    CExportSettings& settings = engine.m_export;
    switch (options.target) {
    case ExportTarget::Eml:
        settings.m_nOutputFormat = CExportSettings::kFormatEml;
        settings.m_strOutputFolder = QDir(options.destination).absolutePath() + QLatin1Char('/');
        return QDir().mkpath(settings.m_strOutputFolder);
    case ExportTarget::Mbox:
        settings.m_nOutputTarget = CExportSettings::kTargetMbox;
        return engine.OpenMboxFile(options.destination);
    case ExportTarget::Maildir:
        settings.m_bSingleStore = true;
        if (!store.Open(options.destination)) {
            std::fprintf(stderr, "olm-bench: %s\n", qPrintable(store.LastError()));
            return false;
        }
        engine.m_strStoreFolder = store.MakeFolder({});
        return true;
    }
    return false;
}

// The keys of every folder, or of the one whose path is the text (case and a closing "\" aside).
QList<TreeItem> FoldersToExport(const COlmEngine& engine, const QString& wanted)
{
    QList<TreeItem> keys;
    for (qsizetype i = 0; i < engine.m_folderKeys.size(); ++i) {
        QString path = engine.m_folderPaths[i];
        if (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        QString key = wanted;
        if (key.endsWith(QLatin1Char('\\')))
            key.chop(1);
        if (wanted.isEmpty() || path.compare(key, Qt::CaseInsensitive) == 0)
            keys << engine.m_folderKeys[i];
    }
    return keys;
}

} // namespace

int RunExport(const QStringList& args)
{
    const std::optional<ExportOptions> options = ParseExportOptions(args);
    if (!options) {
        std::fprintf(stderr, "usage: olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR) "
                             "[--folder KEY]\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument({options->archive}, "export", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    engine.ScanSignatures();
    CMailStore store;
    if (!SetUpTarget(engine, *options, store)) {
        for (const QString& reason : engine.m_exportCounts.m_failures)
            std::fprintf(stderr, "olm-bench: %s\n", qPrintable(reason));
        std::fprintf(stderr, "olm-bench: cannot set up %s\n", qPrintable(options->destination));
        return 1;
    }
    const QList<TreeItem> folders = FoldersToExport(engine, options->folder);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "olm-bench: no folder %s\n", qPrintable(options->folder));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    if (engine.BeginExportRun()) {
        for (TreeItem folder : folders) {
            if (!engine.ExportFolder(folder))
                break;
        }
    }
    engine.EndExportRun();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const CExportCounts& counts = engine.m_exportCounts;
    for (const QString& reason : counts.m_failures)
        JsonLine().Add("failure", reason).Print();
    JsonLine()
        .Add("folders", qint64(folders.size()))
        .Add("saved", qint64(counts.m_nSaved))
        .Add("left_out", qint64(counts.m_nLeftOut))
        .Add("skipped_empty", qint64(counts.m_nEmpty))
        .Add("failed", qint64(counts.m_nFailed))
        .Add("seconds", seconds)
        .Add("messages_per_s", PerSecond(counts.m_nSaved, seconds))
        .Print();
    return counts.m_nFailed == 0 && !counts.m_bStopped ? 0 : 1;
}
