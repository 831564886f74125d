#include "CEmlBodyWriter.h"

#include "CEmailMessage.h"
#include "CharsetConversion.h"

#include <QFile>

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
    // The subject is set again only when there is one: an empty one would wipe a subject
    // that came with the header text.
    if (m_bHtmlBody) {
        email.SetCharset(QStringLiteral("utf-8"));
        if (!m_strSubject.isEmpty())
            email.SetSubject(m_strSubject);
        email.SetMbHtmlBody(QStringLiteral("UNICODE"), bytes);
    } else {
        if (!m_strCharset.isEmpty())
            email.SetCharset(m_strCharset);
        if (!m_strSubject.isEmpty())
            email.SetSubject(m_strSubject);
        email.SetTextBody(DecodeUtf16LeText(bytes), QStringLiteral("text/plain"));
    }
    return true;
}
