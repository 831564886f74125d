// olm-bench: drives the engine without a window and prints its figures as JSON lines.
// Each subcommand lives in a file of its own.
#include "BenchSupport.h"
#include "TempFolder.h"

#include <QCoreApplication>

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    // Before any thread runs: every program started later finds it in its environment.
    GetTempFolderPath();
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
