// Two exports at once, as a user runs them from two shells with the same TMPDIR: each process
// works in a folder of its own, so neither loses an attachment to the other.
#include "CProcessTempFolder.h"
#include "OlmFixtureBuilder.h"
#include "PrivateTmpDirTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <array>
#include <memory>

namespace {

// Subject -> sorted SHA-256 digests of the attachments of every EML file below a folder, as
// Python's email package decodes them.
const char* const kAttachmentDigests = R"(
import email, email.header, hashlib, json, os, sys
out = {}
for root, dirs, files in os.walk(sys.argv[1]):
    for name in files:
        with open(os.path.join(root, name), "rb") as f:
            m = email.message_from_binary_file(f)
        subject = str(email.header.make_header(email.header.decode_header(m["Subject"] or "")))
        digests = [hashlib.sha256(p.get_payload(decode=True)).hexdigest()
                   for p in m.walk() if not p.is_multipart() and p.get_filename()]
        out.setdefault(subject, []).extend(digests)
print(json.dumps({s: sorted(d) for s, d in out.items()}))
)";

QJsonObject ExpectedDigests(const OlmFixtureBuilder& builder)
{
    QMap<QString, QStringList> digests;
    for (const OlmFixtureMail& mail : builder.Mails()) {
        QStringList& list = digests[mail.mail.subject];
        for (const QByteArray& data : mail.attachmentData)
            list << QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
    QJsonObject object;
    for (auto it = digests.begin(); it != digests.end(); ++it) {
        it->sort();
        object.insert(it.key(), QJsonValue::fromVariant(*it));
    }
    return object;
}

QJsonObject SavedDigests(const QString& folder)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kAttachmentDigests), folder});
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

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
        const QJsonObject expected = ExpectedDigests(builders[i]);
        const QJsonObject saved = SavedDigests(Base() + QStringLiteral("/out%1").arg(i));
        int attachments = 0;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            EXPECT_EQ(saved.value(it.key()).toVariant().toStringList(), it->toVariant().toStringList())
                << qPrintable(it.key());
            attachments += int(saved.value(it.key()).toArray().size());
        }
        EXPECT_EQ(attachments, 150);
    }
    // Each process took its folder with it.
    EXPECT_TRUE(QDir(Base())
                    .entryList({CProcessTempFolder::NamePrefix() + QLatin1Char('*')},
                               QDir::AllEntries | QDir::Hidden | QDir::System)
                    .isEmpty());
}
