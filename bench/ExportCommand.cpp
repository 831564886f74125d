// olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR | --imap URL [--user U]
// [--password-env VAR] [--cafile F]) [--folder KEY]: runs the real export road (a listing without
// a grid) over every folder of the archive, or over the one whose folder path is KEY, into
// numbered EML files, one MBOX file, a Maildir store or an IMAP account (imap://HOST[:PORT] with
// STARTTLS, imaps://HOST[:PORT]; the password is read from the environment variable VAR), and
// prints items saved, left out, failed and the rate; the figure is messages per second of the
// whole run (reading, converting and writing).
#include "BenchSupport.h"

#include "CImapClient.h"
#include "CMailStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

enum class ExportTarget
{
    Eml,
    Mbox,
    Maildir,
    Imap,
};

struct ExportOptions
{
    QString archive;
    ExportTarget target = ExportTarget::Eml;
    QString destination;
    QString folder;
    QString user;
    QString passwordVariable;
    QString caFile;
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
        if (name == QLatin1String("--user")) {
            options.user = value;
            continue;
        }
        if (name == QLatin1String("--password-env")) {
            options.passwordVariable = value;
            continue;
        }
        if (name == QLatin1String("--cafile")) {
            options.caFile = value;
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
        else if (name == QLatin1String("--imap"))
            options.target = ExportTarget::Imap;
        else
            return std::nullopt;
        options.destination = value;
        targetSet = true;
    }
    if (!targetSet || args.size() % 2 == 0)
        return std::nullopt;
    return options;
}

// Logs in to the account of an imap:// or imaps:// address. The user and password never come
// from the address: the password only from the environment.
bool ConnectImap(const ExportOptions& options, CImapClient& imap)
{
    const QUrl url(options.destination, QUrl::StrictMode);
    const bool implicitTls = url.scheme() == QLatin1String("imaps");
    if (!url.isValid() || (!implicitTls && url.scheme() != QLatin1String("imap")) || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment()) {
        std::fprintf(stderr, "olm-bench: the IMAP address is imap://HOST[:PORT] or imaps://HOST[:PORT]\n");
        return false;
    }
    const QString password =
        options.passwordVariable.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(options.passwordVariable));
    if (!options.caFile.isEmpty())
        imap.SetCaFile(options.caFile);
    const CImapClient::TlsFirst first = implicitTls ? CImapClient::TlsFirst::Implicit : CImapClient::TlsFirst::StartTls;
    if (!imap.Connect(url.host(), url.port(implicitTls ? 993 : 143), first) || !imap.Login(options.user, password)) {
        std::fprintf(stderr, "olm-bench: %s\n", qPrintable(imap.LastErrorText()));
        return false;
    }
    return true;
}

// Sets the engine's export settings and targets for the chosen output; false when it can't.
bool SetUpTarget(COlmEngine& engine, const ExportOptions& options, CMailStore& store, CImapClient& imap)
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
    case ExportTarget::Imap:
        if (!ConnectImap(options, imap))
            return false;
        settings.m_nSaveType = CExportSettings::kSaveTypeImap;
        engine.m_pImap = &imap;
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
        std::fprintf(stderr, "usage: olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR | --imap URL "
                             "[--user U] [--password-env VAR] [--cafile F]) [--folder KEY]\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument({options->archive}, "export", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    engine.ScanSignatures();
    CMailStore store;
    CImapClient imap;
    if (!SetUpTarget(engine, *options, store, imap)) {
        for (const QString& reason : engine.m_exportCounts.m_failures)
            std::fprintf(stderr, "olm-bench: %s\n", qPrintable(reason));
        // An IMAP address is not echoed: it may hold a password that was refused.
        std::fprintf(stderr, "olm-bench: cannot set up %s\n",
                     options->target == ExportTarget::Imap ? "the IMAP account" : qPrintable(options->destination));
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
