/*
 * Helpers shared by the PDF tests: reading and writing whole files, pdftotext's text of a PDF, and
 * the PdfTest fixture. SetUp gives each test a fresh temporary folder, points XDG_DATA_HOME inside
 * it and routes user messages into the test's list; TearDown undoes all three.
 * FakeGhostscriptFolder writes a gs shell script that answers --version and prints a usage text
 * with a search path.
 */
#include "PdfTestSupport.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A hang gives an empty string, the same as a PDF without text.
    if (!process.waitForFinished(TestWait::kHangMs))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void PdfTest::SetUp()
{
    m_folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_folder->isValid());
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(Base() + QLatin1String("/data")));
    auto messages = m_messages;
    SetUserMessageHandler([messages](const QString& text, UserMessageIcon) { messages->append(text); });
}

void PdfTest::TearDown()
{
    SetUserMessageHandler({});
    // A variable that was unset or set empty before the test ends up unset.
    if (m_oldDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    m_folder.reset();
}

QString PdfTest::WriteScript(const QString& path, const QString& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString PdfTest::FakeGhostscriptFolder(const QString& name, const QString& version, const QString& libraryFolder)
{
    const QString folder = Base() + QLatin1Char('/') + name;
    // --version prints the given version and exits 0; any other call prints a usage text whose
    // Search path lists libraryFolder when one is given.
    QString body = QStringLiteral("if [ \"$1\" = --version ]; then echo %1; exit 0; fi\n").arg(version);
    body += QStringLiteral("echo 'Usage: gs'\necho 'Search path:'\n");
    if (!libraryFolder.isEmpty())
        body += QStringLiteral("echo '   %1 :'\n").arg(libraryFolder);
    body += QStringLiteral("echo 'For more information'\n");
    WriteScript(folder + QLatin1String("/gs"), body);
    return folder;
}
