// What the writer reads (status file, conversion file) and how a conversion fails: a clear
// reason, and no file named as the target.
#include "CWriterConversion.h"
#include "CWriterMessage.h"
#include "FileSizeLimit.h"
#include "WriterLinkProtocol.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test converts from a temporary folder that holds the message file and a status file, and
// cases replace them as needed.
class WriterInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The defaults are a valid message and the encoded default mail status; single tests
        // overwrite or remove them.
        WriteFile(QStringLiteral("EmlFile.Eml"), RichMessage::Bytes());
        WriteFile(QStringLiteral("status.t"), WriterLink::EncodeStatus(MailStatus()));
    }

    QString PathOf(const QString& name) const { return m_folder.filePath(name); }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        // A failed ASSERT inside a void helper returns only from this helper, not from the calling
        // test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    bool Convert(const QString& target, int format, QString* reason)
    {
        // The fixture folder serves as the conversion folder and status.t as the status file; only
        // the target and the format change per call.
        return CWriterConversion::Convert(m_folder.path(), PathOf(QStringLiteral("status.t")), target, format, reason);
    }

    // The folder holds nothing named after the target (no part file either).
    void ExpectNothingNamed(const QString& name) const
    {
        // The wildcard also matches files such as "out.part", so a leftover part file fails the
        // check too.
        const QStringList left = QDir(m_folder.path()).entryList({name + QLatin1Char('*')}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(QLatin1Char(' ')));
    }

    QTemporaryDir m_folder;
};

} // namespace

TEST_F(WriterInputTest, AMissingStatusFileMeansAMailItem)
{
    // The conversion must still succeed after the status file is removed.
    QFile::remove(PathOf(QStringLiteral("status.t")));
    QString reason;
    ASSERT_TRUE(Convert(PathOf(QStringLiteral("1.txt")), WriterLink::Format::kTxt, &reason)) << qPrintable(reason);
}

TEST_F(WriterInputTest, BadInputFailsWithAReasonAndLeavesNoTarget)
{
    const struct
    {
        const char* name;
        QByteArray message;
        QByteArray status;
        const char* reason;
    } cases[] = {
        {"empty conversion file", QByteArray(), WriterLink::EncodeStatus(MailStatus()), "The message file is empty"},
        {"binary conversion file", QByteArray("\x00\x01\x02\xff\xfe", 5).repeated(200),
         WriterLink::EncodeStatus(MailStatus()), "The message file "},
        {"status file of odd size", RichMessage::Bytes(), WriterLink::EncodeStatus(MailStatus()).chopped(1),
         "The status file has an odd number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(QStringLiteral("EmlFile.Eml"), c.message);
        WriteFile(QStringLiteral("status.t"), c.status);
        // Every bad input must fail the same way for MSG, text and EML targets.
        for (const int format : {WriterLink::Format::kMsg, WriterLink::Format::kTxt, WriterLink::Format::kEml}) {
            QString reason;
            EXPECT_FALSE(Convert(PathOf(QStringLiteral("out")), format, &reason));
            EXPECT_TRUE(reason.startsWith(QLatin1String(c.reason))) << qPrintable(reason);
            ExpectNothingNamed(QStringLiteral("out"));
        }
    }
}

TEST_F(WriterInputTest, MissingConversionFileAndUnknownFormatFail)
{
    QString reason;
    // Here the conversion folder does not exist, so the message file cannot be read.
    EXPECT_FALSE(CWriterConversion::Convert(PathOf(QStringLiteral("nowhere")), PathOf(QStringLiteral("status.t")),
                                            PathOf(QStringLiteral("out.msg")), WriterLink::Format::kMsg, &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("The conversion file cannot be read"))) << qPrintable(reason);
    // The store format is not a file conversion, and the reason names it by its number, 3.
    EXPECT_FALSE(Convert(PathOf(QStringLiteral("out.pst")), WriterLink::Format::kPstStore, &reason));
    EXPECT_EQ(reason, QStringLiteral("Unknown output format 3"));
    ExpectNothingNamed(QStringLiteral("out"));
}

TEST_F(WriterInputTest, UnwritableTargetFailsWithAReason)
{
    WriteFile(QStringLiteral("plain-file"), "x");
    QString reason;
    // A target in a folder that does not exist fails, and the folder is not created for it.
    EXPECT_FALSE(Convert(PathOf(QStringLiteral("missing-folder/1.msg")), WriterLink::Format::kMsg, &reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("The target file cannot be written"))) << qPrintable(reason);
    // A target path that runs through a regular file fails too, since that file cannot serve as a
    // folder.
    EXPECT_FALSE(Convert(PathOf(QStringLiteral("plain-file/1.msg")), WriterLink::Format::kMsg, &reason));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("missing-folder"))));
}

// A file size limit fails writes the way a full disk does.
TEST_F(WriterInputTest, AWriteThatRunsOutOfSpaceLeavesNoTargetAndAnOlderOneUntouched)
{
    WriteFile(QStringLiteral("1.msg"), "older");
    QString reason;
    bool converted = true;
    {
        // The 4096-byte limit holds only inside this block, and the MSG file built here needs
        // more, so the write stops partway. The older file can still be read back after the block.
        const FileSizeLimit limit(4096);
        converted = Convert(PathOf(QStringLiteral("1.msg")), WriterLink::Format::kMsg, &reason);
    }
    EXPECT_FALSE(converted);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("The target file could not be written whole"))) << qPrintable(reason);
    QFile older(PathOf(QStringLiteral("1.msg")));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    // The earlier content "older" must stay as it was, and no part file may remain.
    EXPECT_EQ(older.readAll(), QByteArray("older"));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("1.msg.part"))));
}

TEST_F(WriterInputTest, AttachedMessagesNestOnlySoDeep)
{
    QByteArray message = "From: a@example.com\r\nSubject: level 0\r\nContent-Type: text/plain\r\n\r\nbody\r\n";
    // Each of the 40 levels wraps the previous message as a message/rfc822 part under its own
    // boundary bN, so no two levels share a boundary.
    for (int level = 1; level <= 40; ++level) {
        message = "From: a@example.com\r\nSubject: level " + QByteArray::number(level) +
                  "\r\nContent-Type: multipart/mixed; boundary=\"b" + QByteArray::number(level) + "\"\r\n\r\n--b" +
                  QByteArray::number(level) + "\r\nContent-Type: message/rfc822\r\n\r\n" + message + "\r\n--b" +
                  QByteArray::number(level) + "--\r\n";
    }
    QString reason;
    const auto parsed = CWriterMessage::Parse(message, &reason);
    ASSERT_TRUE(parsed);
    int depth = 0;
    // Follows the first attachment's message down as long as attachments exist. The parser keeps
    // kMaxMessageDepth + 1 such levels and stops there.
    for (const CWriterMessage* m = parsed.get(); m && !m->Attachments.empty(); m = m->Attachments[0].message.get())
        ++depth;
    EXPECT_EQ(depth, CWriterMessage::kMaxMessageDepth + 1);
    WriteFile(QStringLiteral("EmlFile.Eml"), message);
    // The message cut off at that depth still converts.
    EXPECT_TRUE(Convert(PathOf(QStringLiteral("deep.msg")), WriterLink::Format::kMsg, &reason)) << qPrintable(reason);
}

// The header block ends at the first empty line, whichever line ends the message uses.
TEST(WriterMessageHeaderBlock, EndsAtTheFirstEmptyLineOfAnyLineEnd)
{
    // In these cases the first empty line of any style ends the block, whatever line ends follow
    // it, and the last header line always gets a CRLF. In the fourth case "\r\n\n" holds an LF
    // pair first, so "Subject: s\r" keeps its CR before the added CRLF. In the last two cases
    // there is no empty line, so the whole text plus a CRLF is the block.
    const struct
    {
        QByteArray message;
        QString headerBlock;
    } cases[] = {
        {"From: a@x\r\nSubject: s\r\n\r\nbody\n\nmore\r\r", QStringLiteral("From: a@x\r\nSubject: s\r\n")},
        {"From: a@x\nSubject: s\n\nbody\r\n\r\n", QStringLiteral("From: a@x\nSubject: s\r\n")},
        {"From: a@x\rSubject: s\r\rbody\r\n\r\n", QStringLiteral("From: a@x\rSubject: s\r\n")},
        {"From: a@x\r\nSubject: s\r\n\nbody", QStringLiteral("From: a@x\r\nSubject: s\r\r\n")},
        {"From: a@x\r\nSubject: s\r\n\r", QStringLiteral("From: a@x\r\nSubject: s\r\n\r\r\n")},
        {"From: a@x\r\nSubject: s", QStringLiteral("From: a@x\r\nSubject: s\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        QString reason;
        const auto parsed = CWriterMessage::Parse(c.message, &reason);
        ASSERT_TRUE(parsed) << qPrintable(reason);
        EXPECT_EQ(parsed->HeaderBlock, c.headerBlock);
    }
}
