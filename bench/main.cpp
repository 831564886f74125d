// olm-bench: drives the engine without a window and prints its figures as JSON lines.
// Each subcommand lives in a file of its own.
#include "BenchSupport.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    // A file that outgrows a size limit fails its write, which the run reports, instead of
    // ending the program with half a file under its name.
    std::signal(SIGXFSZ, SIG_IGN);
    // The private temporary folder before any thread runs: folders of ended earlier runs go, and
    // TMPDIR names it from now on, so that the work folders of this run and the programs it
    // starts keep their files there and nothing outlives the run (a killed run's folder goes with
    // the next run).
    const QString temp = GetTempFolderPath();
    if (!temp.isEmpty())
        qputenv("TMPDIR", QFile::encodeName(temp.chopped(1)));
    QCoreApplication app(argc, argv);
    static const std::pair<const char*, int (*)(const QStringList&)> commands[] = {
        {"scan", &RunScan},     {"extract", &RunExtract},    {"parse", &RunParse},     {"list", &RunList},
        {"eml", &RunEml},       {"export", &RunExport},      {"convert", &RunConvert}, {"pdf", &RunPdf},
        {"memory", &RunMemory}, {"open-item", &RunOpenItem},
    };
    const QStringList args = app.arguments().mid(1);
#ifdef OLM_BENCH_PST
    if (!args.isEmpty() && args[0] == QLatin1String("pst"))
        return RunPst(args.mid(1));
#endif
    for (const auto& [name, run] : commands) {
        if (!args.isEmpty() && args[0] == QLatin1String(name))
            return run(args.mid(1));
    }
    std::fprintf(stderr,
                 "usage: olm-bench scan|extract|parse ARCHIVE, olm-bench list ARCHIVE [--rows], "
                 "olm-bench eml ARCHIVE OUTDIR, "
                 "olm-bench export ARCHIVE (--eml DIR | --mbox FILE | --maildir DIR | --imap URL [--user U] "
                 "[--password-env VAR] [--cafile F] | --format FORMAT --out DIR | --pst DIR [--split-choice N]) "
                 "[--folder KEY], "
                 "olm-bench convert ARCHIVE OUTDIR [--format LIST] [--writer], "
                 "olm-bench pdf PAGE OUTDIR [--count N], olm-bench memory [OPTIONS], "
                 "olm-bench open-item ARCHIVE SUBJECT FOLDER\n");
    return 2;
}
