#include "CEmlBodyWriter.h"

#include "CEmailMessage.h"
#include "CharsetConversion.h"

#include <QFile>

#include <algorithm>

CEmlBodyWriter::CEmlBodyWriter(const QString& emlPath, const QString& charset, const QString& bodyFile,
                               bool unicodeBody, bool htmlBody, const QString& subject)
    : m_strEmlPath(emlPath), m_strCharset(charset), m_strBodyFile(bodyFile), m_bUnicodeBody(unicodeBody),
      m_bHtmlBody(htmlBody), m_strSubject(subject)
{
}

CEmlBodyWriter::~CEmlBodyWriter()
{
    if (!m_bWritten)
        WriteBody();
}

bool CEmlBodyWriter::WriteBody()
{
    m_bWritten = true;
    if (!m_bUnicodeBody && !m_bHtmlBody)
        return true;
    CEmailMessage email;
    return email.LoadEml(m_strEmlPath) && WriteBodyInto(email) && email.SaveEml(m_strEmlPath);
}

bool CEmlBodyWriter::WriteBodyInto(CEmailMessage& email)
{
    m_bWritten = true;
    if (!m_bUnicodeBody && !m_bHtmlBody)
        return true;
    QFile body(m_strBodyFile);
    if (!body.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = body.readAll();
    if (body.error() != QFileDevice::NoError)
        return false;
    PutBody(email, DecodeUtf16LeText(bytes));
    return true;
}

void CEmlBodyWriter::WriteBodyText(CEmailMessage& email, const QString& text)
{
    m_bWritten = true;
    if (!m_bUnicodeBody && !m_bHtmlBody)
        return;
    // As if the text had gone through its UTF-16 file: zeros and unpaired surrogates do not
    // survive that road, everything else does as it is.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isNull() || c.isSurrogate(); });
    PutBody(email, plain ? text : DecodeUtf16LeText(EncodeUtf16LeText(text)));
}

void CEmlBodyWriter::WriteBodyUtf8(CEmailMessage& email, const CByteSource& utf8)
{
    m_bWritten = true;
    if (!m_bUnicodeBody && !m_bHtmlBody)
        return;
    if (PrepareBody(email))
        email.SetHtmlBody(utf8);
    else
        email.SetTextBody(utf8, QStringLiteral("text/plain"));
}

void CEmlBodyWriter::PutBody(CEmailMessage& email, const QString& text) const
{
    if (PrepareBody(email))
        email.SetHtmlBody(text);
    else
        email.SetTextBody(text, QStringLiteral("text/plain"));
}

// The subject is set again only when there is one: an empty one would wipe a subject that came
// with the header text.
bool CEmlBodyWriter::PrepareBody(CEmailMessage& email) const
{
    if (m_bHtmlBody)
        email.SetCharset(QStringLiteral("utf-8"));
    else if (!m_strCharset.isEmpty())
        email.SetCharset(m_strCharset);
    if (!m_strSubject.isEmpty())
        email.SetSubject(m_strSubject);
    return m_bHtmlBody;
}
