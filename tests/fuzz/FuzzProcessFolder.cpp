/*
 * Gives each fuzzing process one private temporary folder, made on the first call to
 * FuzzProcessFolder and then kept in the static that ProcessFolder returns. Making it also points
 * TMPDIR at the folder and registers its removal at exit, so the first call must come before
 * anything reads TMPDIR. FailLeftFiles names that same folder in its report and aborts.
 */
#include "FuzzProcessFolder.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString& ProcessFolder()
{
    // Stays empty until the first FuzzProcessFolder call, so RemoveProcessFolder removes nothing
    // when no folder was made.
    static QString folder;
    return folder;
}

void RemoveProcessFolder()
{
    if (!ProcessFolder().isEmpty())
        QDir(ProcessFolder()).removeRecursively();
}

QString MakeProcessFolder()
{
    QString base = qEnvironmentVariable("OLM_FUZZ_TMP");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    QDir().mkpath(base);
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/olm-fuzz-XXXXXX"));
    // mkdtemp replaces the XXXXXX inside the buffer itself, so afterwards pattern holds the made
    // path; this is why it needs the writable data().
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a private folder below %s\n", qPrintable(base));
        std::abort();
    }
    qputenv("TMPDIR", pattern);
    std::atexit(&RemoveProcessFolder);
    return QFile::decodeName(pattern);
}

} // namespace

QString FuzzProcessFolder()
{
    if (ProcessFolder().isEmpty())
        ProcessFolder() = MakeProcessFolder();
    return ProcessFolder();
}

void FailLeftFiles(const char* target)
{
    std::fprintf(stderr, "%s: the run left files behind in %s\n", target, qPrintable(ProcessFolder()));
    std::abort();
}
