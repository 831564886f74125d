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
    for (QString folder : line.mid(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        folder.remove(QLatin1Char('"'));
        if (!folder.trimmed().isEmpty())
            folders.append(folder);
    }
    return folders.isEmpty() ? QString() : QStringLiteral("-I") + folders.join(QLatin1Char(':'));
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
            // "%" in an output name is a page-number template to Ghostscript; "%%" is a "%".
            QString escaped = partPath;
            escaped.replace(QLatin1Char('%'), QLatin1String("%%"));
            arguments.append(kOutputSwitch + escaped);
            continue;
        }
        safer = safer || line == kSafer;
        arguments.append(line);
    }
    if (!safer)
        arguments.prepend(kSafer);
    return !outputPath.isEmpty() && QDir::isAbsolutePath(outputPath);
}
