#pragma once

#include <QString>

// Where the PDF chain keeps its files. Everything it writes lives in the user's data folder of
// the program ($XDG_DATA_HOME, by default ~/.local/share, then "olmviewer/"), closed to other
// users, so the viewer, the HTML printer and the converter meet in the same places.

// The PDF work folder "qtemp/" with a trailing "/", created (mode 0700) when missing; empty
// when it cannot be made.
QString PdfWorkFolder();
// The settings file "cfg" in the work folder.
QString GetPdfConfigPath();
// The Ghostscript argument file "pdfwrite.txt" in the work folder.
QString PdfArgsPath();
// The file "temp" that Ghostscript writes in the work folder.
QString PdfOutputPath();
// The state file of our spooler: printers, drivers, ports, monitors, the default printer.
QString PdfSpoolerStatePath();
// The folder of the running program, without a trailing "/"; the helper programs lie there.
QString GetProgramFolder();
// The part of a path before its last "/", without it; empty when there is none.
QString GetPathFolder(const QString& path);
