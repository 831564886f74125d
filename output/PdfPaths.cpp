/*
 * Builds the PDF chain's paths under the user's generic data folder: owner-only data and work
 * folders, numbered job folders, and fixed file names inside them. Each creating function returns
 * empty when a step fails. Each file helper returns empty for an empty folder, so callers only
 * need to test for empty.
 */
#include "PdfPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString DataFolder()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return home.isEmpty() ? QString() : home + QLatin1String("/olmviewer");
}

bool MakePrivateFolder(const QString& path)
{
    QFileInfo info(path);
    // A symlink at the path is refused before mkpath or setPermissions could act through it.
    if (info.isSymLink())
        return false;
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    // Owner-only mode is set even on a folder that already existed.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

QString PdfWorkFolder()
{
    const QString data = DataFolder();
    // The data folder is made private first, then the work folder inside it.
    if (data.isEmpty() || !MakePrivateFolder(data))
        return {};
    const QString work = PdfWorkFolderLocation();
    return MakePrivateFolder(work) ? work + QLatin1Char('/') : QString();
}

QString PdfDataFolderLocation()
{
    return DataFolder();
}

QString PdfWorkFolderLocation()
{
    const QString data = DataFolder();
    return data.isEmpty() ? QString() : data + QLatin1String("/qtemp");
}

QString PdfJobFolder(int number)
{
    const QString work = PdfWorkFolder();
    // Numbers below 1 give empty, so job folders start at job1.
    if (work.isEmpty() || number < 1)
        return {};
    const QString folder = work + QStringLiteral("job%1").arg(number);
    return MakePrivateFolder(folder) ? folder + QLatin1Char('/') : QString();
}

QString PdfJobFolderOfProcess()
{
    return PdfJobFolderOf(qEnvironmentVariable(kPdfJobFolderVariable));
}

QString PdfJobFolderOf(const QString& given)
{
    const QString work = PdfWorkFolder();
    if (work.isEmpty() || given.isEmpty())
        return work;
    // Only a job folder of the work folder itself, never a place named from outside.
    const QFileInfo info(QDir::cleanPath(given));
    const QString canonicalWork = QFileInfo(work).canonicalFilePath();
    // Accepted only as a real directory that is not itself a symlink, whose canonical parent
    // equals the canonical work folder and whose name starts with "job". For example, work/job3
    // passes, while work/job3/x or a "job" folder elsewhere fails.
    const bool isJobFolder = info.isDir() && !info.isSymLink() && !canonicalWork.isEmpty() &&
                             QFileInfo(info.canonicalFilePath()).absolutePath() == canonicalWork &&
                             info.fileName().startsWith(QLatin1String("job"));
    return isJobFolder ? info.canonicalFilePath() + QLatin1Char('/') : QString();
}

QString GetPdfConfigPath()
{
    const QString work = PdfWorkFolder();
    return work.isEmpty() ? QString() : work + QLatin1String("cfg");
}

QString PdfArgsPath(const QString& jobFolder)
{
    const QString folder = jobFolder.isEmpty() ? PdfWorkFolder() : jobFolder;
    return folder.isEmpty() ? QString() : folder + QLatin1String("pdfwrite.txt");
}

QString PdfOutputPath(const QString& jobFolder)
{
    const QString args = PdfArgsPath(jobFolder);
    // Output and job files lie beside the argument file, in the same job or work folder.
    return args.isEmpty() ? QString() : GetPathFolder(args) + QLatin1String("/temp");
}

QString PdfJobInputPath(const QString& jobFolder)
{
    const QString args = PdfArgsPath(jobFolder);
    return args.isEmpty() ? QString() : GetPathFolder(args) + QLatin1String("/job");
}

QString PdfSpoolerStatePath()
{
    const QString work = PdfWorkFolder();
    return work.isEmpty() ? QString() : work + QLatin1String("spooler.json");
}

QString GetProgramFolder()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString folder = GetPathFolder(path);
    // A program path without '/' is returned whole.
    return folder.isEmpty() ? path : folder;
}

QString GetPathFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}
