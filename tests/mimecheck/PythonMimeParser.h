#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Reads a message file with Python's standard email package (parse_eml.py), an independent
// MIME parser, and gives its view of the message.
class PythonMimeParser
{
public:
    // The parsed summary; an empty object with the reason in *error when the parser failed.
    static QJsonObject Parse(const QString& emlPath, QString* error);
    // The same for a message in memory.
    static QJsonObject ParseBytes(const QByteArray& message, QString* error);
    // Several files in one run of the parser (which takes a while to start): one summary per
    // file, in their order; empty with the reason in *error when the parser failed.
    static QJsonArray ParseAll(const QStringList& emlPaths, QString* error);

    // The first leaf part of a summary with that file name; empty when there is none.
    static QJsonObject PartNamed(const QJsonObject& summary, const QString& fileName);
    static QByteArray PartData(const QJsonObject& part);
    static QStringList AddressTexts(const QJsonArray& addresses);
};
