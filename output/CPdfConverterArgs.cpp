/*
 * Turns the lines of the argument file into a program and argument list for running Ghostscript
 * directly, with its output redirected to a part file. From those it also derives the argument set
 * for a long-running Ghostscript. FromText only splits the text and strips each CR before handing
 * the lines to FromLines.
 */
#include "CPdfConverterArgs.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QLatin1String kOutputSwitch("-sOutputFile=");
const QLatin1String kSafer("-dSAFER");
} // namespace

QString CPdfConverterArgs::LibraryArgument(const QString& line)
{
    QStringList folders;
    // mid(2) drops "-I"; the line -I"/gs/lib";"/gs/fonts"; splits into the quoted "/gs/lib" and
    // "/gs/fonts", the trailing empty part is skipped, and the result is -I/gs/lib:/gs/fonts.
    for (QString folder : line.mid(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        folder.remove(QLatin1Char('"'));
        if (!folder.trimmed().isEmpty())
            folders.append(folder);
    }
    return folders.isEmpty() ? QString() : QStringLiteral("-I") + folders.join(QLatin1Char(':'));
}

QString CPdfConverterArgs::OutputFileName(const QString& path)
{
    QString escaped = path;
    // An output of /out/a%b.pdf becomes /out/a%%b.pdf.
    return escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
}

QStringList CPdfConverterArgs::ServerArguments(const QStringList& permittedFolders) const
{
    QStringList server;
    for (const QString& argument : arguments) {
        // Arguments that end a single run or feed it its input and output are dropped.
        const bool oneShot = argument == QLatin1String("-dBATCH") || argument == QLatin1String("-") ||
                             argument == QLatin1String("-_") || argument.startsWith(kOutputSwitch);
        if (!oneShot)
            server.append(argument);
    }
    server.append(QStringLiteral("-dNOPROMPT"));
    for (QString folder : permittedFolders) {
        // "/*" takes in the folders below it too.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        server.append(QStringLiteral("--permit-file-read=") + folder + QLatin1Char('*'));
        server.append(QStringLiteral("--permit-file-write=") + folder + QLatin1Char('*'));
    }
    server.append(QStringLiteral("--permit-file-write=/dev/null"));
    server.append(kOutputSwitch + QLatin1String("/dev/null"));
    return server;
}

bool CPdfConverterArgs::FromText(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return FromLines(lines);
}

bool CPdfConverterArgs::FromLines(const QStringList& lines)
{
    *this = {};
    if (lines.isEmpty())
        return false;
    program = lines.first();
    const QFileInfo programInfo(program);
    if (program.isEmpty() || QDir::isRelativePath(program) || !programInfo.isFile() || !programInfo.isExecutable())
        return false;
    bool safer = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // "PS2PDF" is skipped only as the second line; anywhere else it is passed on.
        if (line.isEmpty() || (i == 1 && line == QLatin1String("PS2PDF")))
            continue;
        if (line.startsWith(QLatin1String("-I"))) {
            const QString library = LibraryArgument(line);
            if (!library.isEmpty())
                arguments.append(library);
            continue;
        }
        if (line.startsWith(kOutputSwitch)) {
            outputPath = line.mid(kOutputSwitch.size());
            partPath = outputPath + QLatin1String(".part");
            // With output /out/x.pdf, Ghostscript is told /out/x.pdf.part, escaped for its "%"
            // templates.
            arguments.append(kOutputSwitch + OutputFileName(partPath));
            continue;
        }
        safer = safer || line == kSafer;
        arguments.append(line);
    }
    if (!safer)
        arguments.prepend(kSafer);
    // A true result also needs an absolute output path, even when the program was fine.
    return !outputPath.isEmpty() && QDir::isAbsolutePath(outputPath);
}
