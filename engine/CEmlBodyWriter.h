#pragma once

#include <QString>

class CByteSource;
class CEmailMessage;

// Puts the body file into a saved message: a UTF-16 plain body, or an HTML body (always UTF-16).
// An 8-bit plain body is the builder's own and is left alone here. The work is done by WriteBody,
// or at the latest by the destructor.
class CEmlBodyWriter
{
public:
    CEmlBodyWriter(const QString& emlPath, const QString& charset, const QString& bodyFile, bool unicodeBody,
                   bool htmlBody, const QString& subject);
    ~CEmlBodyWriter();

    CEmlBodyWriter(const CEmlBodyWriter&) = delete;
    CEmlBodyWriter& operator=(const CEmlBodyWriter&) = delete;

    // False when the message or the body file cannot be read or the message cannot be saved;
    // the message file is then left as it was.
    bool WriteBody();
    // The same on a message already in memory, which the caller saves; false when the body
    // file cannot be read.
    bool WriteBodyInto(CEmailMessage& email);
    // The same with the body file's text given in memory.
    void WriteBodyText(CEmailMessage& email, const QString& text);
    // The same with the text given as UTF-8 bytes that may lie in a file (a large body).
    void WriteBodyUtf8(CEmailMessage& email, const CByteSource& utf8);

    QString m_strEmlPath;
    QString m_strCharset; // declared by the header text; may be empty
    QString m_strBodyFile;
    bool m_bUnicodeBody;
    bool m_bHtmlBody;
    QString m_strSubject;

private:
    void PutBody(CEmailMessage& email, const QString& text) const;
    // The charset and subject that go with a body; true for an HTML body.
    bool PrepareBody(CEmailMessage& email) const;

    bool m_bWritten = false;
};
