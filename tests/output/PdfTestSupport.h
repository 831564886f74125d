#pragma once

#include "UserMessage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The whole file, or nothing when it cannot be read.
QByteArray ReadAll(const QString& path);
// The bytes as the whole file; a file that cannot be made fails the test.
void WriteAll(const QString& path, const QByteArray& bytes);
// The text of a PDF as pdftotext reads it (UTF-8).
QString PdfText(const QString& pdf);

// A fresh user data folder per test (the PDF work folder, settings and spooler state live
// there, also for the child processes), and the messages shown to the user recorded.
class PdfTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString Base() const { return m_folder->path(); }
    QStringList Messages() const { return *m_messages; }
    void ClearMessages() { m_messages->clear(); }

    // Writes a small executable shell script (a stand-in for an outside program).
    static QString WriteScript(const QString& path, const QString& body);
    // A folder holding a fake "gs" that reports `version` and searches `libraryFolder`.
    QString FakeGhostscriptFolder(const QString& name, const QString& version, const QString& libraryFolder = {});

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<QStringList> m_messages = std::make_shared<QStringList>();
    QByteArray m_oldDataHome;
};
