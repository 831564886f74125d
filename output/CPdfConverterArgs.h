#pragma once

#include <QString>
#include <QStringList>

// What the converter makes of the argument file: the Ghostscript program, its arguments (run
// without a shell) and the PDF it is told to write. The converter has Ghostscript write a part
// file beside that PDF and renames it only when Ghostscript succeeds, so a half-written PDF is
// never taken for a finished one.
struct CPdfConverterArgs
{
    QString program;
    QStringList arguments;
    QString outputPath;
    QString partPath;

    // The lines of the argument file: the first names Ghostscript, "PS2PDF" is dropped, empty
    // lines are skipped, the library line -I"A";"B"; becomes -IA:B (no shell removes the
    // quotes here), the output goes to the part file and -dSAFER is always present. False
    // when there is no usable program or output.
    bool FromLines(const QStringList& lines);
    // The same from the argument file's text (UTF-8, CR LF or LF).
    bool FromText(const QByteArray& text);

    // The arguments for a Ghostscript that stays running and takes its jobs as commands on
    // standard input: the same arguments without -dBATCH, the standard-input file and the output,
    // no prompt, the null device as output between jobs, and files below each of
    // `permittedFolders` open to reading and writing (Ghostscript stays SAFER).
    QStringList ServerArguments(const QStringList& permittedFolders) const;

    // -I"A";"B"; as -IA:B.
    static QString LibraryArgument(const QString& line);
    // A path as Ghostscript's output file name: "%" is a page-number template to it, "%%" a "%".
    static QString OutputFileName(const QString& path);
};
