/*
 * Runs the judge script through the system Python with a subcommand and its arguments, and turns
 * the one JSON object the script prints into the answer. The four readers differ only in the
 * subcommand word passed first, with the store path and any output folder after it. The lookup
 * helpers then walk that answer: a top-level "folders" array whose entries carry "path" and
 * "messages", and each message carries "subject".
 */
#include "PstJudge.h"

#include <QJsonDocument>
#include <QProcess>

namespace PstJudge {

namespace {

QJsonObject Run(const QStringList& arguments)
{
    QProcess python;
    // The system's interpreter: the bindings are a Debian package.
    python.start(QStringLiteral(OLM_SYSTEM_PYTHON), QStringList{QStringLiteral(OLM_PST_JUDGE)} + arguments);
    // Waits up to 600000 ms, which is ten minutes. A failed start, a timeout, a crash or a nonzero
    // exit all end up here, and the reason joins the script's standard error with QProcess's own
    // error text.
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        const QString why = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return QJsonObject{{QStringLiteral("failed"), why}};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    // Only a top-level object is accepted, so unparsable output or a JSON array also comes back as
    // a failure.
    if (!document.isObject())
        return QJsonObject{{QStringLiteral("failed"), error.errorString()}};
    return document.object();
}

} // namespace

QJsonObject Pypff(const QString& pstPath)
{
    return Run({QStringLiteral("pypff"), pstPath});
}

QJsonObject Readpst(const QString& pstPath, const QString& outputFolder)
{
    return Run({QStringLiteral("readpst"), pstPath, outputFolder});
}

QJsonObject Pffexport(const QString& pstPath, const QString& outputFolder)
{
    return Run({QStringLiteral("pffexport"), pstPath, outputFolder});
}

QJsonObject Check(const QString& pstPath)
{
    return Run({QStringLiteral("check"), pstPath});
}

// A failed answer has no "folders" key, so the loop runs zero times and the result is empty.
QJsonObject Folder(const QJsonObject& dump, const QString& path)
{
    for (const QJsonValue& folder : dump[QStringLiteral("folders")].toArray()) {
        if (folder[QStringLiteral("path")].toString() == path)
            return folder.toObject();
    }
    return {};
}

QStringList FolderPaths(const QJsonObject& dump)
{
    QStringList paths;
    for (const QJsonValue& folder : dump[QStringLiteral("folders")].toArray())
        paths << folder[QStringLiteral("path")].toString();
    return paths;
}

// Subjects come in folder order, then message order, with duplicates kept and a missing subject
// added as an empty string.
QStringList AllSubjects(const QJsonObject& dump)
{
    QStringList subjects;
    for (const QJsonValue& folder : dump[QStringLiteral("folders")].toArray()) {
        for (const QJsonValue& message : folder[QStringLiteral("messages")].toArray())
            subjects << message[QStringLiteral("subject")].toString();
    }
    return subjects;
}

QJsonObject Message(const QJsonObject& dump, const QString& subject)
{
    for (const QJsonValue& folder : dump[QStringLiteral("folders")].toArray()) {
        for (const QJsonValue& message : folder[QStringLiteral("messages")].toArray()) {
            if (message[QStringLiteral("subject")].toString() == subject)
                return message.toObject();
        }
    }
    return {};
}

} // namespace PstJudge
