// MSG files read back by two independent readers: olefile (the compound file and its property
// streams) and msgconvert (which turns the file back into a MIME message).
#include "CMsgFileWriter.h"
#include "CWriterMessage.h"
#include "PythonMimeParser.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// Keys of the property map that the olefile reader returns; the message properties checked below
// are looked up by these strings.
constexpr QLatin1String kClass("001A001F");
constexpr QLatin1String kSubject("0037001F");
constexpr QLatin1String kSenderName("0C1A001F");
constexpr QLatin1String kSenderAddress("0C1F001F");
constexpr QLatin1String kSubmitTime("00390040");
constexpr QLatin1String kDeliveryTime("0E060040");
constexpr QLatin1String kBody("1000001F");
constexpr QLatin1String kHtml("10130102");
constexpr QLatin1String kHeaders("007D001F");
constexpr QLatin1String kFlags("0E070003");
constexpr QLatin1String kImportance("00170003");

class MsgFileTest : public ::testing::Test
{
protected:
    // Every test writes its MSG file into this folder, so a folder that could not be made stops
    // the test before anything runs.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    // Parses the raw message, builds the MSG bytes with the given status record and writes them
    // into the folder, then returns the path. EXPECT is used instead of ASSERT because gtest's
    // fatal assertions only work in functions returning void. A message that does not parse gives
    // an empty path instead.
    QString WriteMsg(const QByteArray& eml, const WriterLink::StatusRecord& status,
                     const QString& name = QStringLiteral("m.msg"))
    {
        QString reason;
        const auto message = CWriterMessage::Parse(eml, &reason);
        EXPECT_TRUE(message) << qPrintable(reason);
        if (!message)
            return QString();
        // An empty result counts as a failed build, and the writer's reason is attached to the
        // failure.
        const QByteArray bytes = CMsgFileWriter::Build(*message, status, &reason);
        EXPECT_FALSE(bytes.isEmpty()) << qPrintable(reason);
        const QString path = m_folder.filePath(name);
        QFile file(path);
        // A short write fails the test, since the readers would otherwise see a cut-off file.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // QTemporaryDir deletes the folder and every file in it when the fixture is destroyed, so each
    // test starts with an empty folder.
    QTemporaryDir m_folder;
};

// Compares the name property in each attachment's props with the name given, and the first match
// wins. No match gives an empty object, whose lookups yield default values, so the checks fail
// instead of crashing.
QJsonObject AttachmentNamed(const QJsonObject& msg, const QString& name)
{
    for (const QJsonValue& value : msg[QStringLiteral("attachments")].toArray()) {
        if (value[QStringLiteral("props")][QStringLiteral("3707001F")].toString() == name)
            return value.toObject();
    }
    return {};
}

// Binary properties arrive base64-encoded in the JSON, and this turns them back into bytes. A
// missing value becomes an empty string and so an empty array.
QByteArray Binary(const QJsonValue& value)
{
    return QByteArray::fromBase64(value.toString().toLatin1());
}

} // namespace

TEST_F(MsgFileTest, OlefileReadsEveryPropertyOfTheMessage)
{
    const QJsonObject msg = ReadMsgWithOlefile(WriteMsg(RichMessage::Bytes(), MailStatus()));
    ASSERT_FALSE(msg.isEmpty());
    const QJsonObject props = msg[QStringLiteral("props")].toObject();
    EXPECT_EQ(props[kClass].toString(), QStringLiteral("IPM.Note"));
    EXPECT_EQ(props[kSubject].toString(), RichMessage::kSubject);
    EXPECT_EQ(props[kSenderName].toString(), RichMessage::kSenderName);
    EXPECT_EQ(props[kSenderAddress].toString(), RichMessage::kSenderAddress);
    // Both times read back as the same UTC instant, written without a zone suffix.
    EXPECT_EQ(props[kSubmitTime].toString(), QStringLiteral("2006-12-07T15:04:00"));
    EXPECT_EQ(props[kDeliveryTime].toString(), QStringLiteral("2006-12-07T15:04:00"));
    EXPECT_EQ(props[kBody].toString(), RichMessage::kPlainBody);
    // The HTML body is a binary property, so it is decoded from base64 and then from UTF-8 before
    // the text is searched.
    EXPECT_TRUE(QString::fromUtf8(Binary(props[kHtml])).contains(RichMessage::kHtmlText));
    EXPECT_TRUE(props[kHeaders].toString().contains(QStringLiteral("Message-ID: <abc123@example.com>")));
    // Bit 0 of the flags is masked out; it must stay clear under the default status and is set
    // when ReadState is 1, as the last test checks.
    EXPECT_EQ(props[kFlags].toInt() & 1, 0) << "the item was unread";
    EXPECT_EQ(props[kImportance].toInt(), 2) << "priority 2 is high importance";
    EXPECT_TRUE(msg[QStringLiteral("nameid")].toBool());
    EXPECT_EQ(msg[QStringLiteral("clsid")].toString(), QStringLiteral("00020D0B-0000-0000-C000-000000000046"));

    // Recipients table: address and type (1 To, 2 Cc, 3 Bcc) in the message's order.
    const QJsonArray recipients = msg[QStringLiteral("recipients")].toArray();
    // ASSERT rather than EXPECT, so the indexing into the four entries below never goes out of
    // range.
    ASSERT_EQ(recipients.size(), 4);
    const QList<QPair<QString, int>> expected = {{QStringLiteral("bob@example.com"), 1},
                                                 {QStringLiteral("carol@example.org"), 1},
                                                 {QStringLiteral("zhang@example.cn"), 2},
                                                 {QStringLiteral("dave@example.net"), 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recipients[i][QStringLiteral("39FE001F")].toString(), expected[i].first);
        EXPECT_EQ(recipients[i][QStringLiteral("0C150003")].toInt(), expected[i].second);
    }
    // Display names keep characters such as angle brackets and an ampersand exactly, and a
    // non-Latin name survives as Unicode.
    EXPECT_EQ(recipients[0][QStringLiteral("3001001F")].toString(), QStringLiteral("Bob <&> Smith"));
    EXPECT_EQ(recipients[2][QStringLiteral("3001001F")].toString(), QStringLiteral("\u5F20\u4F1F"));
}

TEST_F(MsgFileTest, OlefileReadsEveryAttachmentByteForByte)
{
    const QJsonObject msg = ReadMsgWithOlefile(WriteMsg(RichMessage::Bytes(), MailStatus()));
    // The four attachments are a PDF, a text note, an inline PNG and an attached message, and each
    // is looked up by name below.
    ASSERT_EQ(msg[QStringLiteral("attachments")].toArray().size(), 4);

    const QJsonObject pdf = AttachmentNamed(msg, QStringLiteral("report.pdf"))[QStringLiteral("props")].toObject();
    // Each attachment's data property must match the fixture bytes exactly after base64 decoding.
    EXPECT_EQ(Binary(pdf[QStringLiteral("37010102")]), RichMessage::PdfBytes());
    EXPECT_EQ(pdf[QStringLiteral("370E001F")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pdf[QStringLiteral("37050003")].toInt(), 1);

    const QJsonObject note = AttachmentNamed(msg, RichMessage::kNoteName)[QStringLiteral("props")].toObject();
    EXPECT_EQ(Binary(note[QStringLiteral("37010102")]), RichMessage::NoteBytes());

    const QJsonObject logo = AttachmentNamed(msg, QStringLiteral("logo.png"))[QStringLiteral("props")].toObject();
    EXPECT_EQ(Binary(logo[QStringLiteral("37010102")]), RichMessage::PngBytes());
    EXPECT_EQ(logo[QStringLiteral("3712001F")].toString(), QStringLiteral("logo@example.com"));
    EXPECT_TRUE(logo[QStringLiteral("7FFE000B")].toBool()) << "an inline image is hidden from the attachment list";

    // An attached message is named after its subject with ".eml" added, and it carries its own
    // property tree under "message".
    const QJsonObject inner = AttachmentNamed(msg, RichMessage::kInnerSubject + QStringLiteral(".eml"));
    EXPECT_EQ(inner[QStringLiteral("props")][QStringLiteral("37050003")].toInt(), 5) << "an embedded message";
    EXPECT_EQ(inner[QStringLiteral("message")][QStringLiteral("props")][kSubject].toString(),
              RichMessage::kInnerSubject);
    // Trimmed, so a line break at the end of the stored body does not affect the comparison.
    EXPECT_EQ(inner[QStringLiteral("message")][QStringLiteral("props")][kBody].toString().trimmed(),
              QStringLiteral("Inner body"));
}

TEST_F(MsgFileTest, MsgconvertTurnsTheFileBackIntoTheMessage)
{
    const QJsonObject eml = ReadMsgWithMsgconvert(WriteMsg(RichMessage::Bytes(), MailStatus()), m_folder.path());
    ASSERT_FALSE(eml.isEmpty());
    EXPECT_EQ(eml[QStringLiteral("subject")].toString().trimmed(), RichMessage::kSubject);
    // Addresses come back as parsed entries. AddressTexts turns them into strings, so substring
    // checks work however the name is quoted.
    const QStringList from = PythonMimeParser::AddressTexts(eml[QStringLiteral("from")].toArray());
    ASSERT_EQ(from.size(), 1);
    EXPECT_TRUE(from[0].contains(RichMessage::kSenderAddress)) << qPrintable(from[0]);
    const QStringList to = PythonMimeParser::AddressTexts(eml[QStringLiteral("to")].toArray());
    // Only the two To recipients appear here; the Cc address is checked in its own list below.
    EXPECT_EQ(to.size(), 2);
    EXPECT_TRUE(to.join(QLatin1Char(' ')).contains(QStringLiteral("carol@example.org")));
    EXPECT_TRUE(PythonMimeParser::AddressTexts(eml[QStringLiteral("cc")].toArray())
                    .join(QString())
                    .contains(QStringLiteral("zhang@example.cn")));
    // The date arrives as a JSON number, which is a double, of seconds since the epoch, and
    // 2006-12-07 15:04 UTC is compared as whole seconds.
    EXPECT_EQ(qint64(eml[QStringLiteral("date")].toDouble()),
              QDateTime(QDate(2006, 12, 7), QTime(15, 4), Qt::UTC).toSecsSinceEpoch());
    EXPECT_TRUE(eml[QStringLiteral("plain")].toString().contains(RichMessage::kPlainBody));
    EXPECT_TRUE(eml[QStringLiteral("html")].toString().contains(RichMessage::kHtmlText));
    // Each named MIME part must decode to exactly the fixture's bytes after the trip through the
    // MSG file.
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(eml, QStringLiteral("report.pdf"))),
              RichMessage::PdfBytes());
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(eml, RichMessage::kNoteName)),
              RichMessage::NoteBytes());
    EXPECT_EQ(PythonMimeParser::PartData(PythonMimeParser::PartNamed(eml, QStringLiteral("logo.png"))),
              RichMessage::PngBytes());
}

// Class, read state and priority are taken from the status record rather than from the message.
// Here Priority 5 gives importance 0, and ReadState 1 sets bit 0 of the flags.
TEST_F(MsgFileTest, ItemClassAndReadStateComeFromTheStatusRecord)
{
    WriterLink::StatusRecord status = MailStatus();
    status.MessageClass = QStringLiteral("IPM.Contact");
    status.ReadState = 1;
    status.Priority = 5;
    const QJsonObject props =
        ReadMsgWithOlefile(WriteMsg(RichMessage::Bytes(), status))[QStringLiteral("props")].toObject();
    EXPECT_EQ(props[kClass].toString(), QStringLiteral("IPM.Contact"));
    EXPECT_EQ(props[kFlags].toInt() & 1, 1);
    EXPECT_EQ(props[kImportance].toInt(), 0);
}
