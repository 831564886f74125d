/*
 * Feeds a byte stream to CWriterFrameReader in pieces sized by the input's first byte, checks each
 * frame it hands over as the main window would, then runs TakeFrame and ReadAnswer on the whole
 * stream directly. A false result means a reply the window would reject reached the sink, a reason
 * longer than kMaxReasonUnits came back, more than a frame and a piece stayed buffered, or one
 * taken frame's payload exceeded the limit. WriterFrameStreams builds the valid and malformed
 * streams the seeds start from.
 */
#include "FuzzBodies.h"

#include "CWriterFrameReader.h"
#include "WriterLinkProtocol.h"

namespace {

// What the main window's copy-data handler reads of a reply.
bool ReadReplyAsTheWindowDoes(quint32 number, const QByteArray& bytes)
{
    // Anything the reader hands on must already pass IsAcceptedReply; a refused reply here flags
    // the input.
    if (!CWriterFrameReader::IsAcceptedReply(number, bytes))
        return false;
    if (number == WriterLink::kReplyNames) {
        const QString first =
            WriterLink::GetText(bytes, WriterLink::Names::kFirstOffset, WriterLink::Names::kFirstUnits);
        const QString second =
            WriterLink::GetText(bytes, WriterLink::Names::kSecondOffset, WriterLink::Names::kSecondUnits);
        // GetText must keep each name within the units of its field, whatever the frame holds.
        return first.size() <= WriterLink::Names::kFirstUnits && second.size() <= WriterLink::Names::kSecondUnits;
    }
    return true;
}

} // namespace

bool FuzzWriterFrames(const QByteArray& input)
{
    if (input.isEmpty())
        return true;
    // The first byte chooses how the stream arrives: in pieces of 1 to 256 bytes.
    const qsizetype piece = qsizetype(quint8(input.at(0))) + 1;
    const QByteArray stream = input.mid(1);

    CWriterFrameReader reader;
    bool sinkSawOnlyAccepted = true;
    const auto sink = [&sinkSawOnlyAccepted](quint32 number, const QByteArray& bytes) {
        if (!ReadReplyAsTheWindowDoes(number, bytes))
            sinkSawOnlyAccepted = false;
    };
    bool broken = false;
    // Once the reader reports Broken no further bytes are fed, as a closed link would take none.
    for (qsizetype at = 0; at < stream.size() && !broken; at += piece) {
        reader.Append(stream.mid(at, piece));
        // Takes every complete frame the buffer holds before the next piece arrives, stopping at
        // NeedMore.
        for (;;) {
            bool done = false;
            QString reason;
            const CWriterFrameReader::Result result = reader.TakeUntilAnswer(sink, done, reason);
            if (result == CWriterFrameReader::Result::Broken) {
                broken = true;
                break;
            }
            if (result == CWriterFrameReader::Result::NeedMore)
                break;
            if (reason.size() > WriterLink::kMaxReasonUnits)
                return false;
        }
        // A piece may add at most piece bytes to a partial frame, so anything above one full frame
        // plus that piece means a whole frame stayed in the buffer.
        if (reader.Buffered() > WriterLink::kFrameHeaderSize + WriterLink::kMaxFramePayload + piece)
            return false; // a whole frame was left untaken
    }

    // The helpers on their own: one frame from the front, the stream as an answer.
    QByteArray buffer = stream;
    quint32 number = 0;
    QByteArray payload;
    // When TakeFrame returns 1, its payload must still respect kMaxFramePayload.
    if (WriterLink::TakeFrame(buffer, number, payload) == 1 && payload.size() > WriterLink::kMaxFramePayload)
        return false;
    bool done = false;
    QString reason;
    if (WriterLink::ReadAnswer(stream, done, reason) && reason.size() > WriterLink::kMaxReasonUnits)
        return false;
    return sinkSawOnlyAccepted;
}

QList<QByteArray> WriterFrameStreams()
{
    using namespace WriterLink;
    QByteArray names(kReplyNamesSize, '\0');
    PutText(names, Names::kFirstOffset, Names::kFirstUnits, QStringLiteral("Inbox"));
    PutText(names, Names::kSecondOffset, Names::kSecondUnits, QStringLiteral("/home/ana/1.msg"));
    QByteArray size(kReplyStoreSizeSize, '\0');
    // One byte of the store-size payload is set so the size is not zero.
    size[3] = '\x60';
    const QByteArray done = EncodeFrame(kAnswer, AnswerPayload(true));
    const QByteArray refused = EncodeFrame(kAnswer, AnswerPayload(false, QStringLiteral("disk full")));
    QByteArray oversized = EncodeFrame(kReplyNames, QByteArray(16, 'x'));
    // Byte 6 of the encoded frame is raised so its header announces a payload above the limit
    // while only 16 bytes follow.
    oversized[6] = '\x01'; // announces more than the limit
    // Streams: one answer alone; a full exchange ending in a refusal; a names reply cut to 1200
    // bytes and a store-size reply one byte too long; an unknown frame number and a two-byte
    // answer; and the oversized frame.
    return {
        done,
        EncodeFrame(kReplyStoreSize, size) + EncodeFrame(kReplyNames, names) + done + refused,
        EncodeFrame(kReplyNames, names.left(1200)) + EncodeFrame(kReplyStoreSize, size + 'x') + refused,
        EncodeFrame(7, QByteArray(40, '\7')) + EncodeFrame(kAnswer, QByteArray(2, '\1')),
        oversized + done,
    };
}
