// What the link takes from the writer's stream: frames split anywhere, replies of the wrong
// size, and frames that break the stream.
#include "CWriterFrameReader.h"
#include "WriterLinkProtocol.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Keeps only the number and the payload size of each reply the sink got, which is enough to tell
// which replies were let through.
struct Taken
{
    quint32 number;
    qsizetype size;
};

} // namespace

TEST(WriterFrameReader, FramesSplitAnywhereGiveTheRepliesAndThenTheAnswer)
{
    const QByteArray stream =
        WriterLink::EncodeFrame(3, QByteArray(8, '\1')) + WriterLink::EncodeFrame(4, QByteArray(1200, '\2')) +
        WriterLink::EncodeFrame(4, QByteArray(1204, '\3')) + WriterLink::EncodeFrame(9, QByteArray(8, '\4')) +
        WriterLink::EncodeFrame(0, WriterLink::AnswerPayload(false, QStringLiteral("disk full"))) +
        WriterLink::EncodeFrame(3, QByteArray(8, '\5'));
    // Feeding the stream one byte, 7 bytes, 1000 bytes or all at once shows that a frame cut at
    // any byte is held until it is complete.
    for (qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(1000), stream.size()}) {
        SCOPED_TRACE(step);
        CWriterFrameReader reader;
        QList<Taken> taken;
        const auto sink = [&taken](quint32 number, const QByteArray& bytes) { taken.append({number, bytes.size()}); };
        // Starts true so that the answer's false result is seen to be written.
        bool done = true;
        QString reason;
        CWriterFrameReader::Result result = CWriterFrameReader::Result::NeedMore;
        // Appending stops as soon as a call returns something other than NeedMore, so bytes after
        // the answer are in the reader only when they came in the same piece.
        for (qsizetype at = 0; at < stream.size() && result == CWriterFrameReader::Result::NeedMore; at += step) {
            reader.Append(stream.mid(at, step));
            result = reader.TakeUntilAnswer(sink, done, reason);
        }
        ASSERT_EQ(result, CWriterFrameReader::Result::Answer);
        EXPECT_FALSE(done);
        EXPECT_EQ(reason, QStringLiteral("disk full"));
        // The 1200-byte reply 4 and the reply numbered 9 are dropped, and the last reply comes
        // after the answer, which leaves two of the six frames.
        ASSERT_EQ(taken.size(), 2);
        EXPECT_EQ(taken[0].number, 3u);
        EXPECT_EQ(taken[1].size, 1204);
        if (step == stream.size()) {
            // Only the whole-stream step has appended the last frame: 8 payload bytes plus 8 bytes
            // of header give 16.
            EXPECT_EQ(reader.Buffered(), 16) << "what follows the answer waits for the next command";
        }
    }
}

TEST(WriterFrameReader, AFrameThatBreaksTheStreamStopsReading)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    QByteArray oversized(8, '\0');
    oversized[5] = '\x40'; // a payload of 16,384 + 1 bytes
    oversized[4] = '\x01';
    const Case cases[] = {
        {"payload above the limit", oversized},
        {"answer without its result", WriterLink::EncodeFrame(0, QByteArray(3, '\1'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWriterFrameReader reader;
        int replies = 0;
        reader.Append(c.bytes + WriterLink::EncodeFrame(0, WriterLink::AnswerPayload(true)));
        bool done = false;
        QString reason;
        EXPECT_EQ(reader.TakeUntilAnswer([&replies](quint32, const QByteArray&) { ++replies; }, done, reason),
                  CWriterFrameReader::Result::Broken);
        // Once broken, the reader stays broken even when a well-formed answer follows, so the
        // empty sink passed next is never called.
        reader.Append(WriterLink::EncodeFrame(0, WriterLink::AnswerPayload(true)));
        EXPECT_EQ(reader.TakeUntilAnswer({}, done, reason), CWriterFrameReader::Result::Broken);
        EXPECT_EQ(replies, 0);
    }
}
