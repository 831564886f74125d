// The status record both sides of the writer link read and write: its file bytes, its reading
// back, and what a reader says of a file it cannot read.
#include "WriterLinkProtocol.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Builds the expected bytes without the code under test: each UTF-16 unit low byte first, with no
// byte-order mark.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Name and MessageClass are left empty so the encoder's defaults show; the subject holds a CR LF
// and a lone LF, and the text spans two lines.
WriterLink::StatusRecord TaskRecord()
{
    WriterLink::StatusRecord record;
    record.Type = QStringLiteral("TASK");
    record.Name.clear();
    record.ItemTime = 129546005140000000;
    record.MessageClass.clear();
    record.Subject = QStringLiteral("Grüße\r\n東京\n");
    record.ReadState = 1;
    record.Priority = 2;
    record.Text = QStringLiteral("<ITEM>Note : x</ITEM>\r\n<ITEM>Due : y</ITEM>");
    return record;
}

} // namespace

TEST(WriterLinkStatus, TheFileHoldsEightLinesInUtf16LittleEndianWithNamesAndClassFilledIn)
{
    // The empty name becomes NO and the empty class becomes IPM.Note, which joins the subject
    // after the mark. Each break in the subject becomes one space, so the CR LF and the lone LF
    // give three spaces in all. Line six is the counter, 0, and the item text comes last with its
    // own breaks.
    const QString lines =
        QStringLiteral("TASK\r\nNO\r\n129546005140000000\r\nIPM.Note<SUBJECT>Grüße  東京 \r\n1\r\n0\r\n2\r\n"
                       "<ITEM>Note : x</ITEM>\r\n<ITEM>Due : y</ITEM>");
    EXPECT_EQ(WriterLink::FormatStatus(TaskRecord()), lines);
    EXPECT_EQ(WriterLink::EncodeStatus(TaskRecord()), Utf16Le(lines));
}

TEST(WriterLinkStatus, ARecordReadsBackWithTheItemTextOverSeveralLines)
{
    WriterLink::StatusRecord written = TaskRecord();
    // A literal mark inside the subject reads back whole, so line four is split only at its first
    // mark.
    written.Subject = QStringLiteral("a <SUBJECT> in the subject");
    // The item text may span lines and end in a break; everything after the seventh line comes
    // back exactly.
    written.Text = QStringLiteral("line one\r\nline two\r\n");
    written.Counter = 7;
    const WriterLink::StatusReading reading = WriterLink::DecodeStatus(WriterLink::EncodeStatus(written));
    ASSERT_TRUE(reading.read) << qPrintable(reading.problem);
    const WriterLink::StatusRecord& read = reading.record;
    EXPECT_EQ(read.Type, QStringLiteral("TASK"));
    EXPECT_EQ(read.Name, QStringLiteral("NO"));
    EXPECT_EQ(read.ItemTime, written.ItemTime);
    EXPECT_EQ(read.MessageClass, QStringLiteral("IPM.Note"));
    EXPECT_EQ(read.Subject, written.Subject);
    EXPECT_EQ(read.ReadState, 1);
    EXPECT_EQ(read.Counter, 7);
    EXPECT_EQ(read.Priority, 2);
    EXPECT_EQ(read.Text, written.Text);
}

TEST(WriterLinkStatus, AFileThatDoesNotReadWholeIsRefusedSayingWhichLine)
{
    // line is the 1-based line at fault, or 0 when the bytes cannot be text. Too few lines gives
    // one past the last line present: 2 for one line, 8 for seven. The 8-bit text has an odd
    // length, so it fails on byte count. 4294967297, which is 2 to the 32nd plus 1, overflows the
    // read state's 32 bits.
    const struct
    {
        const char* name;
        QByteArray bytes;
        int line;
        const char* problem;
    } cases[] = {
        {"empty", QByteArray(), 0, "The status file is empty"},
        {"odd byte count", WriterLink::EncodeStatus(TaskRecord()) + 'x', 0, "The status file has an odd number"},
        {"8-bit text", QByteArray("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>s\r\n0\r\n0\r\n0\r\nbody"), 0,
         "The status file has an odd number"},
        {"one line", Utf16Le(QStringLiteral("EMAIL")), 2, "The status file has fewer than eight lines"},
        {"seven lines", Utf16Le(QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>s\r\n0\r\n0\r\n")), 8,
         "The status file has fewer than eight lines"},
        {"no subject mark", Utf16Le(QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note\r\n0\r\n0\r\n0\r\n")), 4,
         "The status file has no subject line"},
        {"time not a number", Utf16Le(QStringLiteral("EMAIL\r\nNO\r\nnoon\r\nIPM.Note<SUBJECT>s\r\n0\r\n0\r\n0\r\n")),
         3, "The status file holds a number"},
        {"read state beyond 32 bits",
         Utf16Le(QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>s\r\n4294967297\r\n0\r\n0\r\n")), 5,
         "The status file holds a number"},
        {"empty priority", Utf16Le(QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>s\r\n0\r\n0\r\n\r\n")), 7,
         "The status file holds a number"},
    };
    // SCOPED_TRACE names the case in any failure, since all cases share one set of checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WriterLink::StatusReading reading = WriterLink::DecodeStatus(c.bytes);
        EXPECT_FALSE(reading.read);
        EXPECT_EQ(reading.line, c.line);
        EXPECT_TRUE(reading.problem.startsWith(QLatin1String(c.problem))) << qPrintable(reading.problem);
        EXPECT_EQ(reading.record.Subject, QString()) << "nothing of a refused file is kept";
    }
}

TEST(WriterLinkStatus, AMissingFileReadsAsAMailItemTheViewerKnewNothingAbout)
{
    // A path in a folder that does not exist still reads as success, giving a default mail item
    // with zero time and numbers and an empty subject and text.
    const WriterLink::StatusReading reading = WriterLink::ReadStatusFile(
        QDir::temp().filePath(QStringLiteral("no-such-folder/") + WriterLink::StatusFileName()));
    ASSERT_TRUE(reading.read) << qPrintable(reading.problem);
    EXPECT_EQ(WriterLink::FormatStatus(reading.record),
              QStringLiteral("EMAIL\r\nNO\r\n0\r\nIPM.Note<SUBJECT>\r\n0\r\n0\r\n0\r\n"));
}
