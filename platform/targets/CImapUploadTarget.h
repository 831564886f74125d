#pragma once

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
    virtual bool AppendMessage(const QString& mailbox, const QByteArray& message) = 0;
    virtual QString LastErrorText() const = 0;
};
