/*
 * Cuts the writer's byte stream into frames. Append buffers bytes, and TakeUntilAnswer passes
 * accepted replies to the sink and stops at the first answer. Once the stream breaks, it ignores
 * new bytes until Clear.
 */
#include "CWriterFrameReader.h"

#include "WriterLinkProtocol.h"

bool CWriterFrameReader::IsAcceptedReply(quint32 number, const QByteArray& payload)
{
    return (number == WriterLink::kReplyStoreSize && payload.size() == WriterLink::kReplyStoreSizeSize) ||
           (number == WriterLink::kReplyNames && payload.size() == WriterLink::kReplyNamesSize);
}

void CWriterFrameReader::Append(const QByteArray& bytes)
{
    if (!m_broken)
        m_buffer.append(bytes);
}

CWriterFrameReader::Result CWriterFrameReader::TakeUntilAnswer(const ReplySink& sink, bool& done, QString& reason)
{
    while (!m_broken) {
        quint32 number = 0;
        QByteArray payload;
        const int taken = WriterLink::TakeFrame(m_buffer, number, payload);
        // Zero means the frame is still incomplete, so its bytes stay buffered for the next
        // Append.
        if (taken == 0)
            return Result::NeedMore;
        if (taken < 0)
            break;
        if (number == WriterLink::kAnswer) {
            // An answer too short to hold its result means the writer doesn't speak our protocol.
            if (!WriterLink::ReadAnswer(payload, done, reason))
                break;
            return Result::Answer;
        }
        // Any other frame, or any reply when no sink is set, is taken and dropped.
        if (IsAcceptedReply(number, payload) && sink)
            sink(number, payload);
    }
    m_broken = true;
    m_buffer.clear();
    return Result::Broken;
}

void CWriterFrameReader::Clear()
{
    m_buffer.clear();
    m_broken = false;
}
