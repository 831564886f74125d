// olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR | --imap URL [--user U]
// [--password-env VAR] [--cafile F] | --format FORMAT --out DIR [--pages-at-once N] | --pst DIR
// [--split-choice N])
// [--folder KEY]: runs the real
// export road (a listing without a grid) over every folder of the archive, or over the one whose
// folder path is KEY, into numbered EML files, one MBOX file, a Maildir store, an IMAP account
// (imap://HOST[:PORT] with STARTTLS, imaps://HOST[:PORT]; the password is read from the
// environment variable VAR), or numbered files that the writer program beside olm-bench converts
// each item into (FORMAT msg, txt, rtf, doc, html, mhtml or eml, handed over as the viewer does; pdf:
// the writer's MHTML page printed through the PDF chain and Ghostscript), or a PST file that the
// writer stores every item into (split by choice N as the save wizard offers it), and prints items saved,
// left out, failed and the rate; the figure is messages per second of the whole run (reading,
// converting and writing), for PDF with the time each page spent rendering and in its job.
#include "BenchSupport.h"

#include "CImapClient.h"
#include "CMailStore.h"
#include "CPdfOutput.h"
#include "CPstEngineLink.h"
#include "WriterLinkProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace {

enum class ExportTarget
{
    Eml,
    Mbox,
    Maildir,
    Imap,
    Writer,
    Pst,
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
    int writerFormat = -1;
    int pstSplit = 0;
    int pagesAtOnce = 0; // PDF pages printed at once (0: the chain's own choice)
};

// The writer formats by name, as CExportSettings numbers them.
int WriterFormatNamed(const QString& name)
{
    static const std::pair<const char*, int> formats[] = {
        {"msg", CExportSettings::kFormatMsg},   {"txt", CExportSettings::kFormatText},
        {"rtf", CExportSettings::kFormatRtf},   {"doc", CExportSettings::kFormatDoc},
        {"html", CExportSettings::kFormatHtml}, {"mhtml", CExportSettings::kFormatMhtml},
        {"eml", CExportSettings::kFormatEml},   {"pdf", CExportSettings::kFormatPdf},
    };
    for (const auto& [text, code] : formats) {
        if (name == QLatin1String(text))
            return code;
    }
    return -1;
}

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
        if (name == QLatin1String("--pages-at-once")) {
            options.pagesAtOnce = value.toInt();
            if (options.pagesAtOnce < 1)
                return std::nullopt;
            continue;
        }
        if (name == QLatin1String("--split-choice")) {
            bool number = false;
            options.pstSplit = value.toInt(&number);
            if (!number)
                return std::nullopt;
            continue;
        }
        if (name == QLatin1String("--format")) {
            options.writerFormat = WriterFormatNamed(value);
            if (options.writerFormat < 0)
                return std::nullopt;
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
        else if (name == QLatin1String("--out"))
            options.target = ExportTarget::Writer;
        else if (name == QLatin1String("--pst"))
            options.target = ExportTarget::Pst;
        else
            return std::nullopt;
        options.destination = value;
        targetSet = true;
    }
    if (!targetSet || args.size() % 2 == 0)
        return std::nullopt;
    if ((options.target == ExportTarget::Writer) != (options.writerFormat >= 0))
        return std::nullopt;
    return options;
}

// Logs in to the account of an imap:// or imaps:// address; false with the reason. The user and
// password never come from the address: the password only from the environment.
bool ConnectImap(const ExportOptions& options, CImapClient& imap, QString& why)
{
    const QUrl url(options.destination, QUrl::StrictMode);
    const bool implicitTls = url.scheme() == QLatin1String("imaps");
    if (!url.isValid() || (!implicitTls && url.scheme() != QLatin1String("imap")) || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() || url.hasFragment()) {
        why = QStringLiteral("the IMAP address is imap://HOST[:PORT] or imaps://HOST[:PORT]");
        return false;
    }
    const QString password =
        options.passwordVariable.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(options.passwordVariable));
    if (!options.caFile.isEmpty())
        imap.SetCaFile(options.caFile);
    const CImapClient::TlsFirst first = implicitTls ? CImapClient::TlsFirst::Implicit : CImapClient::TlsFirst::StartTls;
    if (!imap.Connect(url.host(), url.port(implicitTls ? 993 : 143), first) || !imap.Login(options.user, password)) {
        why = imap.LastErrorText();
        return false;
    }
    return true;
}

// Sets the run's settings and outputs for the chosen target; false when it can't, with the
// reason where the output gives one.
bool SetUpTarget(COlmEngine& engine, const ExportOptions& options, CMailStore& store, CImapClient& imap,
                 CPstEngineLink& writer, CPdfOutput& pdf, CExportSetup& setup, QString& why)
{
    CExportSettings& settings = setup.m_settings;
    switch (options.target) {
    case ExportTarget::Eml:
        settings.m_nOutputFormat = CExportSettings::kFormatEml;
        settings.m_strOutputFolder = QDir(options.destination).absolutePath() + QLatin1Char('/');
        return QDir().mkpath(settings.m_strOutputFolder);
    case ExportTarget::Mbox:
        settings.m_nOutputTarget = CExportSettings::kTargetMbox;
        setup.m_strMboxPath = options.destination;
        return true;
    case ExportTarget::Maildir:
        settings.m_bSingleStore = true;
        if (!store.Open(options.destination)) {
            why = store.LastError();
            return false;
        }
        setup.m_storeFolderOf = [folder = store.MakeFolder({})](TreeItem) { return folder; };
        return true;
    case ExportTarget::Imap:
        if (!ConnectImap(options, imap, why))
            return false;
        settings.m_nSaveType = CExportSettings::kSaveTypeImap;
        setup.m_pImap = &imap;
        return true;
    case ExportTarget::Writer:
        settings.m_bPstSave = true;
        settings.m_nOutputFormat = options.writerFormat;
        settings.m_strOutputFolder = QDir(options.destination).absolutePath() + QLatin1Char('/');
        if (!QDir().mkpath(settings.m_strOutputFolder))
            return false;
        if (!writer.Launch()) {
            why = writer.LastError();
            return false;
        }
        setup.m_pWriterLink = &writer;
        if (options.writerFormat == CExportSettings::kFormatPdf)
            setup.m_pPdfOutput = &pdf;
        if (options.pagesAtOnce > 0)
            pdf.SetParallelPages(options.pagesAtOnce);
        return true;
    case ExportTarget::Pst:
        // The run opens the store itself (and a new one at each split); the writer's size reply
        // after each item is what the split compares.
        settings.m_bPstSave = true;
        settings.m_bSingleStore = true;
        settings.m_nPstSplit = options.pstSplit;
        settings.m_strOutputFolder = QDir(options.destination).absolutePath() + QLatin1Char('/');
        if (!QDir().mkpath(settings.m_strOutputFolder))
            return false;
        writer.SetReplySink([&engine](quint32 number, const QByteArray& bytes) {
            if (number == WriterLink::kReplyStoreSize && bytes.size() == WriterLink::kReplyStoreSizeSize)
                engine.SetPstSize(qFromLittleEndian<qint64>(bytes.constData()));
        });
        setup.m_pWriterLink = &writer;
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
        std::fprintf(stderr,
                     "usage: olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR | --imap URL "
                     "[--user U] [--password-env VAR] [--cafile F] | --format msg|txt|rtf|doc|html|mhtml|eml|pdf "
                     "--out DIR [--pages-at-once N] | --pst DIR [--split-choice N]) [--folder KEY]\n");
        return 2;
    }
    BenchArchive archive;
    if (const int failed = OpenArchiveArgument({options->archive}, "export", archive))
        return failed;
    COlmEngine& engine = archive.Engine();
    archive.Scan();
    CMailStore store;
    CImapClient imap;
    CPstEngineLink writer;
    CPdfOutput pdf;
    CExportSetup setup;
    QString why;
    if (!SetUpTarget(engine, *options, store, imap, writer, pdf, setup, why)) {
        // An IMAP address is not echoed: it may hold a password that was refused.
        const QString target =
            options->target == ExportTarget::Imap ? QStringLiteral("the IMAP account") : options->destination;
        std::fprintf(stderr, "olm-bench: %s\n", qPrintable(WithReason(QStringLiteral("cannot set up ") + target, why)));
        return 1;
    }
    const QList<TreeItem> folders = FoldersToExport(engine, options->folder);
    if (folders.isEmpty()) {
        std::fprintf(stderr, "olm-bench: no folder %s\n", qPrintable(options->folder));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const CExportCounts counts = engine.RunExport(setup, folders);
    const bool started = counts.m_strNotStarted.isEmpty();
    writer.CloseEngine();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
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
    if (options->writerFormat == CExportSettings::kFormatPdf && counts.m_nSaved > 0)
        JsonLine()
            .Add("seconds_per_pdf", seconds / double(counts.m_nSaved))
            .Add("parallel_pages", qint64(pdf.Step().ParallelPages()))
            // Added up over the pages, which print several at a time.
            .Add("render_ms_per_page", double(pdf.RenderMs()) / counts.m_nSaved)
            .Add("ghostscript_job_ms_per_page", double(pdf.GhostscriptMs()) / counts.m_nSaved)
            .Print();
    return started && counts.m_nFailed == 0 && !counts.m_bStopped && counts.m_strBroken.isEmpty() ? 0 : 1;
}
