/*
 * Runs an external Python script on message files and reads back its JSON summaries. RunParser
 * starts python3 in isolated mode with the script and the paths, waits up to two minutes and
 * parses standard output; Parse expects one object, ParseAll an array, and ParseBytes first writes
 * the bytes to a temporary file. The remaining helpers read fields out of a summary. Failures are
 * reported through error, which must not be null.
 */
#include "PythonMimeParser.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

QJsonDocument RunParser(const QStringList& emlPaths, QString* error)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral("-I"), QStringLiteral(OLM_PARSE_EML_SCRIPT)} + emlPaths);
    // 120000 ms is two minutes; a timeout, a crash or any non-zero exit code all count as failure,
    // with the parser's standard error added to the message.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QStringLiteral("python3 failed: ") + python.errorString() + QLatin1Char(' ') +
                 QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    // A null document is still returned, so callers see it as no summary while error holds the
    // JSON reason.
    if (document.isNull())
        *error = QStringLiteral("unreadable parser output: ") + parseError.errorString();
    return document;
}

} // namespace

QJsonObject PythonMimeParser::Parse(const QString& emlPath, QString* error)
{
    const QJsonDocument document = RunParser({emlPath}, error);
    // Only an empty error is filled, so a message from RunParser is kept in place of this generic
    // one.
    if (!document.isObject() && error->isEmpty())
        *error = QStringLiteral("the parser gave no summary");
    return document.object();
}

QJsonObject PythonMimeParser::ParseBytes(const QByteArray& message, QString* error)
{
    // Folder and file are removed when this function returns, after Parse has already read them.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("message.eml"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(message) != message.size()) {
        *error = QStringLiteral("the message cannot be written for the parser: ") + file.errorString();
        return {};
    }
    file.close();
    return Parse(path, error);
}

QJsonArray PythonMimeParser::ParseAll(const QStringList& emlPaths, QString* error)
{
    if (emlPaths.size() == 1) {
        const QJsonObject summary = Parse(emlPaths.first(), error);
        // One path goes through Parse, and its object is wrapped so the caller always gets an
        // array; an empty summary gives an empty array.
        return summary.isEmpty() ? QJsonArray() : QJsonArray{summary};
    }
    // An empty list runs no Python and returns an empty array with no error.
    const QJsonDocument document = emlPaths.isEmpty() ? QJsonDocument(QJsonArray()) : RunParser(emlPaths, error);
    if (!document.isArray() && error->isEmpty())
        *error = QStringLiteral("the parser gave no summaries");
    return document.array();
}

QJsonObject PythonMimeParser::PartNamed(const QJsonObject& summary, const QString& fileName)
{
    for (const QJsonValue& part : summary[QLatin1String("parts")].toArray()) {
        if (part[QLatin1String("filename")].toString() == fileName)
            return part.toObject();
    }
    return {};
}

QByteArray PythonMimeParser::PartData(const QJsonObject& part)
{
    // The part's bytes come as base64 text; a missing field decodes to empty bytes.
    return QByteArray::fromBase64(part[QLatin1String("data")].toString().toLatin1());
}

QStringList PythonMimeParser::AddressTexts(const QJsonArray& addresses)
{
    QStringList texts;
    for (const QJsonValue& address : addresses) {
        const QString name = address[QLatin1String("name")].toString();
        const QString addr = address[QLatin1String("addr")].toString();
        if (address[QLatin1String("group")].toBool())
            texts << name + QLatin1String(":;");
        else
            texts << (name.isEmpty() ? addr : name + QLatin1String(" <") + addr + QLatin1Char('>'));
    }
    return texts;
}
