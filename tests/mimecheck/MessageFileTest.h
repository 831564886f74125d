#pragma once

#include "PythonMimeParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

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

    // The parser's summary; the parser must have found no defect in the message.
    static QJsonObject Parse(const QString& emlPath)
    {
        QString error;
        const QJsonObject summary = PythonMimeParser::Parse(emlPath, &error);
        EXPECT_FALSE(summary.isEmpty()) << error.toStdString();
        EXPECT_TRUE(summary[QLatin1String("defects")].toArray().isEmpty())
            << QJsonDocument(summary[QLatin1String("defects")].toArray()).toJson().toStdString();
        return summary;
    }

    static QString Str(const QJsonValue& value) { return value.toString(); }

    QTemporaryDir m_dir;
};
