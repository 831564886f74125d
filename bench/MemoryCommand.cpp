// olm-bench memory [--data DIR] [--archives LIST] [--types LIST] [--imap URL --user U --password-env VAR
// [--cafile F] [--imap-store DIR]] [--program PATH] [--no-verify]: the peak memory of large items. Generates (into DIR,
// or a private folder below TMPDIR that goes at the end) archives holding one large item beside a few ordinary mails:
// attach-200M and attach-1G (one attachment of 200 MiB or 1 GiB) and body-200M (a mail whose HTML body, and so its item
// file, is 200 MiB). Each output type then runs as a child "olm-bench export" (or "olm-bench open-item" for the preview
// and the opening of the large attachment), with TMPDIR and XDG folders of its own, while its process tree (the viewer
// side and the writer program, PrintHtml or Ghostscript it starts) is sampled every 10 ms. One JSON line per run: the
// tree's peak resident memory (the largest sum of the processes' resident sizes at one sample, and of their
// proportional sizes, which count a page that several processes share once), the viewer side's and the largest helper's
// own peak, the time, what was saved or refused (with the first reason), and whether an independent reader finds the
// large attachment's bytes in the output (its SHA-256). Run by hand (scripts/bench.sh --memory),
// never by the test suite. --program runs another build's olm-bench for the runs (the figures
// before a change); --imap-store names the server's folder of the account's mail (a Maildir),
// where an upload's attachment is read back. Types: eml mbox maildir imap msg txt rtf doc html mhtml pst pdf open
// (imap only with --imap; pdf needs a display).
#include "BenchSupport.h"
#include "OlmFixtureBuilder.h"
#include "ProcessTreeSampler.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

struct ArchiveKind
{
    const char* name;
    qint64 attachment;
    qint64 body;
};

const ArchiveKind kArchives[] = {
    {"attach-200M", 200 * kMiB, 0},
    {"attach-1G", 1024 * kMiB, 0},
    {"body-200M", 0, 200 * kMiB},
};

const QStringList kAllTypes = {QStringLiteral("eml"),   QStringLiteral("mbox"), QStringLiteral("maildir"),
                               QStringLiteral("imap"),  QStringLiteral("msg"),  QStringLiteral("txt"),
                               QStringLiteral("rtf"),   QStringLiteral("doc"),  QStringLiteral("html"),
                               QStringLiteral("mhtml"), QStringLiteral("pst"),  QStringLiteral("pdf"),
                               QStringLiteral("open")};

struct MemoryOptions
{
    QString data;
    QStringList archives;
    QStringList types = kAllTypes;
    QStringList imapArguments; // the export's own --imap, --user, --password-env and --cafile
    QString program;           // the olm-bench that runs; empty: this one
    QString imapStore;         // the server's folder of the account's mail, read back after an upload
    bool verify = true;
};

std::optional<MemoryOptions> ParseMemoryOptions(const QStringList& args)
{
    MemoryOptions options;
    for (const ArchiveKind& kind : kArchives)
        options.archives << QString::fromLatin1(kind.name);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& name = args[i];
        if (name == QLatin1String("--no-verify")) {
            options.verify = false;
            continue;
        }
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString& value = args[++i];
        if (name == QLatin1String("--data"))
            options.data = value;
        else if (name == QLatin1String("--archives"))
            options.archives = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (name == QLatin1String("--program"))
            options.program = value;
        else if (name == QLatin1String("--imap-store"))
            options.imapStore = value;
        else if (name == QLatin1String("--types"))
            options.types = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (name == QLatin1String("--imap") || name == QLatin1String("--user") ||
                 name == QLatin1String("--password-env") || name == QLatin1String("--cafile"))
            options.imapArguments << name << value;
        else
            return std::nullopt;
    }
    for (const QString& type : std::as_const(options.types)) {
        if (!kAllTypes.contains(type))
            return std::nullopt;
    }
    return options;
}

const ArchiveKind* ArchiveNamed(const QString& name)
{
    for (const ArchiveKind& kind : kArchives) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

QString SubjectOf(const ArchiveKind& kind)
{
    return QString::fromLatin1(kind.attachment > 0 ? OlmFixtureBuilder::kLargeAttachmentSubject
                                                   : OlmFixtureBuilder::kLargeBodySubject);
}

// Writes the archive unless it is there already.
bool EnsureArchive(const ArchiveKind& kind, const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    OlmFixtureOptions options;
    options.messages = 8;
    options.attachments = 2;
    options.largeAttachmentSize = kind.attachment;
    options.largeBodySize = kind.body;
    QElapsedTimer timer;
    timer.start();
    OlmFixtureBuilder builder(options);
    const QString part = path + QStringLiteral(".part");
    if (!builder.WriteTo(part) || !QFile::rename(part, path)) {
        QFile::remove(part);
        std::fprintf(stderr, "olm-bench: cannot write %s\n", qPrintable(path));
        return false;
    }
    JsonLine()
        .Add("archive", QString::fromLatin1(kind.name))
        .Add("generated_bytes", QFileInfo(path).size())
        .Add("seconds", double(timer.nsecsElapsed()) / 1e9)
        .Print();
    return true;
}

QString ExpectedDigest(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const std::function<QByteArray()> next = OlmFixtureBuilder::LargeAttachmentChunks(size);
    for (QByteArray piece = next(); !piece.isEmpty(); piece = next())
        hash.addData(piece);
    return QString::fromLatin1(hash.result().toHex());
}

// Every message of a Maildir store, in every folder (the folders below the inbox are hidden ones);
// the server's own files stay.
void RemoveStoredMessages(const QString& store)
{
    QDirIterator files(store, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        const QString folder = file.dir().dirName();
        if (folder == QLatin1String("new") || folder == QLatin1String("cur"))
            QFile::remove(file.filePath());
    }
}

// The child's arguments and the output it writes (with the reader's kind for the digest).
struct RunPlan
{
    QStringList arguments;
    QString output;
    QString readerKind; // empty: no reader checks this output
};

RunPlan PlanRun(const QString& type, const QString& archive, const QString& run, const MemoryOptions& options,
                const QString& subject)
{
    const QString out = run + QStringLiteral("/out");
    if (type == QLatin1String("open"))
        return {{QStringLiteral("open-item"), archive, subject, out}, QString(), QString()};
    QStringList arguments = {QStringLiteral("export"), archive};
    if (type == QLatin1String("eml"))
        return {arguments << QStringLiteral("--eml") << out, out, QStringLiteral("eml")};
    if (type == QLatin1String("mbox"))
        return {arguments << QStringLiteral("--mbox") << out + QStringLiteral(".mbox"), out + QStringLiteral(".mbox"),
                QStringLiteral("mbox")};
    if (type == QLatin1String("maildir"))
        return {arguments << QStringLiteral("--maildir") << out, out, QStringLiteral("maildir")};
    if (type == QLatin1String("imap")) {
        // The account's messages go first, so that what is read back is this run's.
        if (!options.imapStore.isEmpty())
            RemoveStoredMessages(options.imapStore);
        return {arguments << options.imapArguments, options.imapStore,
                options.imapStore.isEmpty() ? QString() : QStringLiteral("maildir")};
    }
    if (type == QLatin1String("pst"))
        return {arguments << QStringLiteral("--pst") << out, out, QStringLiteral("pst")};
    arguments << QStringLiteral("--format") << type << QStringLiteral("--out") << out;
    return {arguments, out, type == QLatin1String("msg") ? QStringLiteral("msg") : QString()};
}

// TMPDIR and the XDG folders of one run, below its folder.
QProcessEnvironment RunEnvironment(const QString& run)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, const char*> folders[] = {
        {"TMPDIR", "t"},         {"XDG_CONFIG_HOME", "c"}, {"XDG_DATA_HOME", "d"},
        {"XDG_CACHE_HOME", "k"}, {"XDG_STATE_HOME", "s"},  {"XDG_RUNTIME_DIR", "r"},
    };
    for (const auto& [variable, name] : folders) {
        const QString folder = run + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    QFile::setPermissions(run + QStringLiteral("/r"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return environment;
}

QString AttachmentDigestIn(const RunPlan& plan)
{
    QString path = plan.output;
    if (plan.readerKind == QLatin1String("pst")) {
        const QStringList stores = QDir(plan.output).entryList({QStringLiteral("*.pst"), QStringLiteral("*.PST")});
        if (stores.isEmpty())
            return QString();
        path = plan.output + QLatin1Char('/') + stores.first();
    }
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(OLM_BENCH_SOURCE_DIR "/large_attachment_digest.py"),
                  QString::fromLatin1(OlmFixtureBuilder::kLargeAttachmentName), plan.readerKind, path});
    reader.waitForFinished(-1);
    return QString::fromLatin1(reader.readAllStandardOutput()).trimmed();
}

struct ChildOutput
{
    qint64 saved = -1;
    qint64 failed = -1;
    QString firstFailure;
};

ChildOutput ReadChildOutput(const QByteArray& output)
{
    ChildOutput result;
    for (const QByteArray& line : output.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains(QLatin1String("failure")) && result.firstFailure.isEmpty())
            result.firstFailure = object.value(QLatin1String("failure")).toString();
        if (object.contains(QLatin1String("saved")))
            result.saved = object.value(QLatin1String("saved")).toInteger();
        if (object.contains(QLatin1String("failed")))
            result.failed = object.value(QLatin1String("failed")).toInteger();
    }
    return result;
}

void RunOne(const ArchiveKind& kind, const QString& archive, const QString& type, const QString& base,
            const MemoryOptions& options, const QString& expectedDigest)
{
    static int runs = 0;
    const QString run = base + QStringLiteral("/r%1").arg(++runs);
    QDir().mkpath(run);
    const RunPlan plan = PlanRun(type, archive, run, options, SubjectOf(kind));
    QProcess child;
    child.setProcessEnvironment(RunEnvironment(run));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(options.program.isEmpty() ? QCoreApplication::applicationFilePath() : options.program, plan.arguments);
    if (!child.waitForStarted(-1)) {
        std::fprintf(stderr, "olm-bench: cannot start a run\n");
        return;
    }
    ProcessTreeSampler sampler(child.processId());
    // A benchmark may wait in slices: the figures come from the samples.
    while (!child.waitForFinished(10) && child.state() != QProcess::NotRunning)
        sampler.Sample();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const ChildOutput output = ReadChildOutput(child.readAllStandardOutput());
    JsonLine line;
    line.Add("archive", QString::fromLatin1(kind.name))
        .Add("type", type)
        .Add("peak_tree_mb", double(sampler.PeakTreeKilobytes()) / 1024)
        .Add("peak_tree_pss_mb", double(sampler.PeakTreeProportionalKilobytes()) / 1024)
        .Add("viewer_peak_mb", double(sampler.RootPeakKilobytes()) / 1024)
        .Add("helper_peak_mb", double(sampler.ChildPeakKilobytes()) / 1024)
        .Add("helper", sampler.ChildPeakProgram())
        .Add("seconds", seconds)
        .Add("exit", qint64(child.exitCode()))
        .Add("saved", output.saved)
        .Add("failed", output.failed);
    if (!output.firstFailure.isEmpty())
        line.Add("reason", output.firstFailure);
    if (options.verify && kind.attachment > 0 && !plan.readerKind.isEmpty()) {
        const QString found = AttachmentDigestIn(plan);
        line.Add("attachment_bytes", found.isEmpty()           ? QStringLiteral("absent")
                                     : found == expectedDigest ? QStringLiteral("equal")
                                                               : QStringLiteral("different"));
    }
    line.Print();
    if (child.exitCode() != 0 && output.saved < 0)
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
    QDir(run).removeRecursively();
}

} // namespace

int RunMemory(const QStringList& args)
{
    const std::optional<MemoryOptions> options = ParseMemoryOptions(args);
    if (!options) {
        std::fprintf(stderr,
                     "usage: olm-bench memory [--data DIR] [--archives attach-200M,attach-1G,body-200M] "
                     "[--types eml,mbox,maildir,imap,msg,txt,rtf,doc,html,mhtml,pst,pdf,open] "
                     "[--imap URL --user U --password-env VAR [--cafile F] [--imap-store DIR]] [--program PATH] "
                     "[--no-verify]\n");
        return 2;
    }
    // Short: the writer program's socket lies below a run's TMPDIR, and a socket path has at most
    // 107 bytes.
    QTemporaryDir privateFolder(QDir::tempPath() + QStringLiteral("/m.XXXXXX"));
    const QString base = privateFolder.path();
    const QString data = options->data.isEmpty() ? base : options->data;
    QDir().mkpath(data);
    std::printf("{\"free_gb_for_runs\":%.1f}\n", double(QStorageInfo(base).bytesAvailable()) / (1024.0 * kMiB));
    for (const QString& name : options->archives) {
        const ArchiveKind* kind = ArchiveNamed(name);
        if (!kind) {
            std::fprintf(stderr, "olm-bench: no archive %s\n", qPrintable(name));
            return 2;
        }
        const QString archive = QDir(data).absoluteFilePath(name + QStringLiteral(".olm"));
        if (!EnsureArchive(*kind, archive))
            return 1;
        const QString digest = kind->attachment > 0 && options->verify ? ExpectedDigest(kind->attachment) : QString();
        for (const QString& type : options->types) {
            if (type == QLatin1String("imap") && options->imapArguments.isEmpty())
                continue;
            RunOne(*kind, archive, type, base, *options, digest);
        }
    }
    return 0;
}
