// Two exports at once, as a user runs them from two shells with the same TMPDIR: each process
// works in a folder of its own, so neither loses an attachment to the other.
#include "AttachmentDigests.h"
#include "CProcessTempFolder.h"
#include "OlmFixtureBuilder.h"
#include "PrivateTmpDirTest.h"

#include <QDir>
#include <QProcess>

#include <array>
#include <memory>

namespace {

class ConcurrentExportTest : public PrivateTmpDirTest
{
};

} // namespace

TEST_F(ConcurrentExportTest, TwoExportsAtOnceKeepEveryAttachmentByteEqual)
{
    std::array<OlmFixtureBuilder, 2> builders;
    std::array<std::unique_ptr<QProcess>, 2> exports;
    for (int i = 0; i < 2; ++i) {
        OlmFixtureOptions options;
        options.messages = 60 + i;
        options.attachments = 150;
        options.attachmentSize = 20000 + 1000 * i;
        builders[i] = OlmFixtureBuilder(options);
        const QString archive = Base() + QStringLiteral("/%1.olm").arg(i);
        ASSERT_TRUE(builders[i].WriteTo(archive));
        // Started as from a shell: not a helper of this process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QString::fromLatin1(CProcessTempFolder::kEnvironmentName));
        exports[i] = std::make_unique<QProcess>();
        exports[i]->setProcessEnvironment(environment);
        exports[i]->start(QStringLiteral(OLM_BENCH), {QStringLiteral("export"), archive, QStringLiteral("--eml"),
                                                      Base() + QStringLiteral("/out%1").arg(i)});
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(exports[i]->waitForFinished(240000));
        const QByteArray out = exports[i]->readAllStandardOutput();
        EXPECT_EQ(exports[i]->exitCode(), 0) << out.constData() << exports[i]->readAllStandardError().constData();
        const AttachmentDigests::BySubject archive = AttachmentDigests::OfArchive(builders[i]);
        const AttachmentDigests::BySubject saved =
            AttachmentDigests::OfEmlFiles(Base() + QStringLiteral("/out%1").arg(i));
        EXPECT_EQ(AttachmentDigests::Differences(archive, saved), QStringList());
        int attachments = 0;
        for (const QStringList& digests : archive)
            attachments += int(digests.size());
        EXPECT_EQ(attachments, 150);
    }
    // Each process took its folder with it.
    EXPECT_TRUE(QDir(Base())
                    .entryList({CProcessTempFolder::NamePrefix() + QLatin1Char('*')},
                               QDir::AllEntries | QDir::Hidden | QDir::System)
                    .isEmpty());
}
