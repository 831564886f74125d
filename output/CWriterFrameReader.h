#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// Reads what the writer program sends: a stream of frames in which each command's answer may
// be preceded by reply frames. Well-formed replies (store size, names) go to the reply sink as
// they are taken; frames of any other number or size are dropped.
class CWriterFrameReader
{
public:
    using ReplySink = std::function<void(quint32 number, QByteArray bytes)>;

    enum class Result
    {
        NeedMore, // no answer yet
        Answer,   // an answer was taken (done and reason are set)
        Broken,   // the stream can't be trusted any more: drop the connection
    };

    // True for the two replies the viewer accepts, each only at its exact size.
    static bool IsAcceptedReply(quint32 number, const QByteArray& payload);

    void Append(const QByteArray& bytes);
    // Takes frames until the first answer; the bytes after it stay for the next call.
    Result TakeUntilAnswer(const ReplySink& sink, bool& done, QString& reason);
    void Clear();
    qsizetype Buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    bool m_broken = false;
};
