/*
 * Helpers for export tests: one collects the exported .eml files in the order of their numeric
 * names, and the other runs an isolated python3 script and parses its JSON output.
 */
#include "ExportTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

QStringList ExportTest::NumberedEmlFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.eml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        // A name whose base is not a number converts to 0, so it sorts before "1.eml" and onward.
        return QFileInfo(a).completeBaseName().toInt() < QFileInfo(b).completeBaseName().toInt();
    });
    return files;
}

QJsonDocument RunPython(const QString& script, const QStringList& args)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-I"), QStringLiteral("-c"), script} + args);
    // The wait lasts up to 120 seconds; a timeout or a nonzero exit records a test failure and
    // returns an empty document.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput());
}
