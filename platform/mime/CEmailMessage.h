#pragma once

#include "CByteSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// One MIME message in memory, loaded from and saved to a message file.
//
// Texts go in and come out as Unicode. Header values are encoded on output (RFC 2047 for words,
// RFC 2231 for file names); a line break in a value never starts a new header field. Messages are
// written with CR LF line ends. Recipients follow the other fields of the top level in the order
// they were added, as in a message that was saved and loaded again before they came. The body is
// a text/plain or text/html part, or a multipart/alternative of both; attachments follow it in a
// multipart/mixed.
class CEmailMessage
{
public:
    CEmailMessage();
    ~CEmailMessage();

    CEmailMessage(const CEmailMessage&) = delete;
    CEmailMessage& operator=(const CEmailMessage&) = delete;

    // Replaces this message by the one in the file; false leaves it unchanged.
    bool LoadEml(const QString& path);
    // The same from the message's bytes.
    bool LoadBytes(const QByteArray& bytes);
    // Writes the whole file or nothing: a failed save leaves an existing file as it was. The
    // message is written as it goes: a large part never sits in memory whole.
    bool SaveEml(const QString& path);
    // The bytes SaveEml would write; empty when the message cannot be written.
    QByteArray ToBytes();
    // Whether a part reads a large file (an attachment, a copy of a large text, a large message
    // loaded from its file): such a message is saved with SaveEml, not held whole by ToBytes.
    // Large is more than LargeDataThreshold bytes.
    bool HoldsLargeParts() const;

    // The charset the loaded message declares (empty when none); text bodies set later are
    // written in it when it can represent them, else in UTF-8.
    QString Charset() const;
    void SetCharset(const QString& charset);

    void DropAttachments();
    // In the first multipart/related part (depth first, the top level included) only its first
    // child is kept.
    void DropRelatedItems();
    // Removes every field of that name from the top level. Without its Content-Type the top-level
    // part is plain text (a multipart loses its parts, as they can no longer be told apart).
    void RemoveHeaderField(const QString& name);

    QString From() const;
    // Takes "Name<addr>", "Name <addr>" or a bare address; an empty text clears the sender.
    void SetFrom(const QString& address);
    QString Subject() const;
    void SetSubject(const QString& subject);

    // A text/plain body beside an HTML body that is kept.
    void AddPlainTextAlternativeBody(const QString& text);
    // A text/html body beside a plain body that is kept; the attachments stay.
    void SetHtmlBody(const QString& html);
    // The decoded text of the body's first plain or HTML part; empty when it has none.
    QString TextBody() const;
    QString HtmlBody() const;
    // The whole body becomes one part of that content type.
    void SetTextBody(const QString& text, const QString& contentType);
    // The same two for a text given as UTF-8 bytes that may lie in a file (a large one): it is
    // read a piece at a time while the part is made, and gives the bytes the text itself would.
    void SetHtmlBody(const CByteSource& utf8);
    void SetTextBody(const CByteSource& utf8, const QString& contentType);
    // The HTML body becomes the bytes decoded from the named charset ("UNICODE" is UTF-16LE);
    // a plain body is kept as its alternative.
    void SetMbHtmlBody(const QString& charset, const QByteArray& bytes);

    // Attaches a file as the last attachment, named after the file, with the content type chosen
    // by the file's content and extension. Returns the attachment's index, or -1 when the file
    // cannot be read. A large file is read while the message is written, so it must stay until
    // then.
    int AddFileAttachment(const QString& path, QString* chosenContentType = nullptr);
    // The same for a file's bytes held in memory, under that file name.
    int AddAttachment(const QByteArray& bytes, const QString& fileName, QString* chosenContentType = nullptr);
    // Sets one header field on an attachment. Content-Type, Content-ID and Content-Disposition are
    // applied structurally: a content id gets its angle brackets, a file name is encoded. False when
    // there is no such attachment or the value is unusable.
    bool AddAttachmentHeader(int index, const QString& name, const QString& value);

    // Comma-separated address lists; the recipients already there stay.
    bool AddMultipleTo(const QString& addresses);
    bool AddMultipleCC(const QString& addresses);
    bool AddMultipleBcc(const QString& addresses);

    // The one Date field, written in the zone the value carries.
    void SetDate(const QDateTime& when);

    int NumAttachments() const;
    QString GetAttachmentFilename(int index) const;

    // A file's text decoded from a named charset; "ansi", an empty or an unknown name mean the
    // system's 8-bit code page. An unreadable file gives an empty text and false.
    static QString LoadTextFile(const QString& path, const QString& charset, bool* ok = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
