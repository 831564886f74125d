#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>

// A connected and logged-in IMAP account that messages are appended to. The real client (over
// libcurl) lives with the output writers; tests use a recording fake.
class CImapUploadTarget
{
public:
    virtual ~CImapUploadTarget() = default;

    // Appends one message to the mailbox (its name as the user sees it), creating the mailbox
    // when it is missing. False on any failure, with the reason in LastErrorText().
    // The message is read from the device's start to its end, in pieces: a message of gigabytes
    // is never read into memory whole.
    virtual bool AppendMessage(const QString& mailbox, QIODevice& message) = 0;
    // The same for a message in memory.
    bool AppendMessage(const QString& mailbox, const QByteArray& message)
    {
        QBuffer buffer(const_cast<QByteArray*>(&message));
        buffer.open(QIODevice::ReadOnly);
        return AppendMessage(mailbox, buffer);
    }
    virtual QString LastErrorText() const = 0;
};
