/*
 * Finds a usable Ghostscript. Candidates lists executables named "gs" in the absolute PATH
 * folders, in order. FindFirst probes them in that order, so the earliest working one wins. Probe
 * accepts a program whose --version output is a dotted number, then asks -h for its search path.
 * Run starts every probe with merged output, stdin from the null device and HelperEnvironment().
 * It gives up when starting or finishing takes longer than kProbeTimeoutMs.
 */
#include "CGhostscriptLocator.h"

#include "PdfLogging.h"
#include "TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
// A Ghostscript that does not answer --version in this time is not usable.
constexpr int kProbeTimeoutMs = 15000;
} // namespace

QStringList CGhostscriptLocator::Candidates(const QString& pathVariable)
{
    QStringList found;
    // Empty PATH entries are dropped rather than read as the current folder.
    for (const QString& folder : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative PATH entries depend on the current folder; they are not trusted.
        if (QDir::isRelativePath(folder))
            continue;
        const QFileInfo info(QDir(folder).filePath(QStringLiteral("gs")));
        // Comparing absolute paths keeps a folder listed twice from yielding two candidates.
        if (info.isFile() && info.isExecutable() && !found.contains(info.absoluteFilePath()))
            found.append(info.absoluteFilePath());
    }
    return found;
}

std::optional<CGhostscriptInstall> CGhostscriptLocator::FindFirst(const QString& pathVariable)
{
    for (const QString& program : Candidates(pathVariable)) {
        if (auto install = Probe(program))
            return install;
        qCDebug(lcPdf) << "Ghostscript candidate" << program << "skipped: it does not report a version";
    }
    return std::nullopt;
}

std::optional<CGhostscriptInstall> CGhostscriptLocator::Probe(const QString& program)
{
    QString version;
    if (!Run(program, {QStringLiteral("--version")}, version))
        return std::nullopt;
    version = version.trimmed();
    // Trimming first lets a trailing newline pass. "10.02.1" matches, while "GPL Ghostscript 9.5"
    // does not.
    static const QRegularExpression kVersion(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!kVersion.match(version).hasMatch())
        return std::nullopt;
    CGhostscriptInstall install{program, version, {}};
    QString help;
    // When -h fails, the install is still returned, with no library folders.
    if (Run(program, {QStringLiteral("-h")}, help))
        install.libraryFolders = ParseSearchPath(help);
    return install;
}

QStringList CGhostscriptLocator::ParseSearchPath(const QString& helpText)
{
    QStringList folders;
    bool inBlock = false;
    for (const QString& line : helpText.split(QLatin1Char('\n'))) {
        if (!inBlock) {
            inBlock = line.trimmed() == QLatin1String("Search path:");
            continue;
        }
        // The block's lines are indented; the first line that is not ends it.
        if (!line.startsWith(QLatin1Char(' ')))
            break;
        // Folders are separated by " :". "   /usr/share/ghostscript/lib : /usr/share/fonts" yields
        // both folders after trimming. Only folders that exist are kept.
        for (const QString& part : line.split(QLatin1String(" :"), Qt::SkipEmptyParts)) {
            const QString folder = part.trimmed();
            if (!folder.isEmpty() && !folders.contains(folder) && QFileInfo(folder).isDir())
                folders.append(folder);
        }
    }
    return folders;
}

bool CGhostscriptLocator::Run(const QString& program, const QStringList& arguments, QString& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(HelperEnvironment());
    process.start(program, arguments);
    // A program that fails to start, or runs past the timeout, is killed and counts as not
    // working.
    if (!process.waitForStarted(kProbeTimeoutMs) || !process.waitForFinished(kProbeTimeoutMs)) {
        process.kill();
        // The kill is followed by a short wait so the process can be reaped.
        process.waitForFinished(2000);
        return false;
    }
    // Because the channels are merged, stderr text is part of the output too.
    output = QString::fromLocal8Bit(process.readAll());
    // "gs -h" ends with status 0 as well; anything else is not a working Ghostscript.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
