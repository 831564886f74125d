#pragma once

#include "PythonMimeParser.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

// The independent parser's summary of a message file; the parser must have found no defect in it.
inline QJsonObject ParseMessageFile(const QString& emlPath)
{
    QString error;
    const QJsonObject summary = PythonMimeParser::Parse(emlPath, &error);
    EXPECT_FALSE(summary.isEmpty()) << error.toStdString();
    EXPECT_TRUE(summary[QLatin1String("defects")].toArray().isEmpty())
        << QJsonDocument(summary[QLatin1String("defects")].toArray()).toJson().toStdString();
    return summary;
}

// The summaries of several message files, read in one run of the parser; each without defects.
inline QList<QJsonObject> ParseMessageFiles(const QStringList& emlPaths)
{
    QString error;
    const QJsonArray summaries = PythonMimeParser::ParseAll(emlPaths, &error);
    EXPECT_EQ(summaries.size(), emlPaths.size()) << error.toStdString();
    QList<QJsonObject> objects;
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        const QJsonArray defects = summaries[i][QLatin1String("defects")].toArray();
        EXPECT_TRUE(defects.isEmpty()) << emlPaths.value(i).toStdString() << ' '
                                       << QJsonDocument(defects).toJson().toStdString();
        objects << summaries[i].toObject();
    }
    return objects;
}

// A body's text as a reader sees it, without the line break that closes its last line.
inline QString MessageBodyText(const QJsonObject& summary, const char* kind)
{
    QString text = summary[QLatin1String(kind)].toString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Seconds since the epoch of a UTC time, as the parser gives a message's date.
inline double UtcEpoch(int year, int month, int day, int hour, int minute, int second)
{
    return static_cast<double>(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch());
}

// A test with its own folder for message files, which it reads back with the independent parser.
class MessageFileTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QJsonObject Parse(const QString& emlPath) { return ParseMessageFile(emlPath); }

    static QString Str(const QJsonValue& value) { return value.toString(); }

    QTemporaryDir m_dir;
};
