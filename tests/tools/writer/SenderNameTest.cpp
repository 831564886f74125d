// A sender known only by name (calendar notices and delivery reports have no address) keeps
// that name in every output the writer makes, each read back by a reader of its own.
#include "CMsgFileWriter.h"
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "CWriterStore.h"
#include "PstJudge.h"
#include "PythonMimeParser.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One From header as written in the raw message, paired with the display name that must come out
// of it.
struct SenderCase
{
    const char* field; // the From field as the message carries it
    QString name;      // the name every output must show
};

// Four forms of a sender without an address: a bare name with empty angle brackets, a quoted name
// holding a comma, a group with no members, and an RFC 2047 encoded-word name.
const SenderCase kCases[] = {
    {"Calendar Notification <>", QStringLiteral("Calendar Notification")},
    {"\"Notification, Calendar\" <>", QStringLiteral("Notification, Calendar")},
    {"\"Calendar Notification\":;", QStringLiteral("Calendar Notification")},
    {"=?utf-8?B?0JrQsNC70LXQvdC00LDRgNGM?= <>",
     QStringLiteral("\u041A\u0430\u043B\u0435\u043D\u0434\u0430\u0440\u044C")},
};

// Builds a minimal plain-text message. The number goes into the subject as "Notice N", so each
// stored item can be found again after the store is closed.
QByteArray Message(const SenderCase& c, int number)
{
    return "From: " + QByteArray(c.field) + "\r\nTo: ann@example.com\r\nSubject: Notice " + QByteArray::number(number) +
           "\r\nDate: Tue, 21 Jun 2011 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=utf-8\r\n\r\nThe meeting moved.\r\n";
}

class SenderNameTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Writes the bytes under a fixed name in the folder. WriteOnly truncates the file, so each
    // case overwrites the file left by the previous case.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(SenderNameTest, ASenderWithoutAnAddressKeepsItsNameInEveryOutput)
{
    // One store receives every case, so the final check reads all four senders from a single PST
    // file.
    std::unique_ptr<CWriterStore> store = MakeWriterStore();
    const WriterResult opened = store->OpenStore(m_folder.path(), QStringLiteral("names.pst"));
    ASSERT_TRUE(opened.done) << qPrintable(opened.reason);
    const WriterResult selected = store->SelectFolder(QStringLiteral("Inbox"), 1);
    ASSERT_TRUE(selected.done) << qPrintable(selected.reason);
    QString reason;
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const SenderCase& c = kCases[i];
        SCOPED_TRACE(c.field);
        const auto message = CWriterMessage::Parse(Message(c, i), &reason);
        ASSERT_TRUE(message) << qPrintable(reason);
        const auto render = [&](int format) {
            return CWriterConversion::Render(format, *message, MailStatus(), &reason);
        };

        // The text rendering is checked from its fourth byte on. There the From line must hold
        // only the bare name followed by a CRLF, with no empty address.
        const QString text = QString::fromUtf8(render(WriterLink::Format::kTxt).mid(3));
        EXPECT_TRUE(text.startsWith(QStringLiteral("From: ") + c.name + QStringLiteral("\r\n"))) << qPrintable(text);
        EXPECT_TRUE(
            ReadRtfWithUnrtf(Write(QStringLiteral("n.rtf"), render(WriterLink::Format::kRtf))).contains(c.name));
        // The expected name is HTML-escaped before searching, matching the escaping used in the
        // HTML outputs.
        EXPECT_TRUE(QString::fromUtf8(render(WriterLink::Format::kHtml)).contains(c.name.toHtmlEscaped()));
        const QJsonObject mhtml =
            PythonMimeParser::Parse(Write(QStringLiteral("n.mht"), render(WriterLink::Format::kMhtml)), &reason);
        EXPECT_EQ(mhtml[QStringLiteral("from")].toArray().first()[QStringLiteral("name")].toString(), c.name);
        EXPECT_TRUE(mhtml[QStringLiteral("html")].toString().contains(c.name.toHtmlEscaped()));
        const QJsonObject msg = ReadMsgWithOlefile(Write(QStringLiteral("n.msg"), render(WriterLink::Format::kMsg)));
        // Two properties of the MSG file must both hold the name.
        EXPECT_EQ(msg[QStringLiteral("props")][QStringLiteral("0C1A001F")].toString(), c.name);
        EXPECT_EQ(msg[QStringLiteral("props")][QStringLiteral("0042001F")].toString(), c.name);

        // The raw message bytes are saved, so the store reads the sender from the message itself.
        const WriterResult saved = store->SaveItem(message->Raw, MailStatus());
        ASSERT_TRUE(saved.done) << qPrintable(saved.reason);
    }
    store->Close();
    // After the store is closed, pypff reads the PST file, and each case is found by its "Notice
    // i" subject.
    const QJsonObject pst = PstJudge::Pypff(m_folder.filePath(QStringLiteral("names.pst")));
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const QJsonObject stored = PstJudge::Message(pst, QStringLiteral("Notice %1").arg(i));
        EXPECT_EQ(stored[QStringLiteral("sender")].toString(), kCases[i].name) << kCases[i].field;
    }
}
