#pragma once

#include <QString>

// Where the PDF chain keeps its files. Everything it writes lives in the user's data folder of
// the program ($XDG_DATA_HOME, by default ~/.local/share, then "olmviewer/"), closed to other
// users, so the viewer, the HTML printer and the converter meet in the same places.

// The PDF work folder "qtemp/" with a trailing "/", created (mode 0700) when missing; empty
// when it cannot be made.
QString PdfWorkFolder();
// Where the program's data folder ("olmviewer") and the PDF work folder lie, without a trailing
// "/" and without making them; empty when there is no data folder.
QString PdfDataFolderLocation();
QString PdfWorkFolderLocation();
// The job folder `number` (1, 2, ...) below the work folder, with a trailing "/", created
// (mode 0700) when missing: pages printed at the same time each keep their argument file and
// Ghostscript's output in a job folder of their own. Empty when it cannot be made.
QString PdfJobFolder(int number);
// The environment variable by which the spooler tells the queue's converter the job folder of a
// job; without it the job's files are those of the work folder.
inline constexpr char kPdfJobFolderVariable[] = "OLM_PDF_JOB_FOLDER";
// The job folder that this process was given, when it is one of the work folder's job folders;
// otherwise the work folder itself (empty when that cannot be made).
QString PdfJobFolderOfProcess();
// `given` as a job folder (canonical, with a trailing "/") when it is one of the work folder's job
// folders, the work folder when `given` is empty, otherwise empty.
QString PdfJobFolderOf(const QString& given);
// The environment variable by which the HTML printer tells the queue's converter where the
// converter service of its run listens (CConverterService); without it the converter runs
// Ghostscript itself.
inline constexpr char kPdfConverterServiceVariable[] = "OLM_PDF_CONVERTER_SERVICE";
// The settings file "cfg" in the work folder.
QString GetPdfConfigPath();
// The Ghostscript argument file "pdfwrite.txt" in the work folder, or in a job folder.
QString PdfArgsPath(const QString& jobFolder = {});
// The file "temp" that Ghostscript writes in the work folder, or in a job folder.
QString PdfOutputPath(const QString& jobFolder = {});
// The file "job" in which the converter keeps a print job for a Ghostscript that reads files.
QString PdfJobInputPath(const QString& jobFolder = {});
// The state file of our spooler: printers, drivers, ports, monitors, the default printer.
QString PdfSpoolerStatePath();
// The folder of the running program, without a trailing "/"; the helper programs lie there.
QString GetProgramFolder();
// The part of a path before its last "/", without it; empty when there is none.
QString GetPathFolder(const QString& path);
