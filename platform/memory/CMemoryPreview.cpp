/*
 * Records each call: the arguments replace what the previous call of the same kind stored, and the
 * call's name is appended to m_calls, so tests can check the order of calls as well as the last
 * values.
 */
#include "CMemoryPreview.h"

void CMemoryPreview::ShowPage(const QString& path)
{
    m_strPage = path;
    m_calls << QStringLiteral("ShowPage");
}

void CMemoryPreview::SetAttachmentList(const QStringList& names, const QStringList& damaged)
{
    m_attachments = names;
    m_damagedAttachments = damaged;
    m_calls << QStringLiteral("SetAttachmentList");
}

void CMemoryPreview::SetRecipients(const QString& to, const QString& cc, const QString& bcc)
{
    m_strTo = to;
    m_strCc = cc;
    m_strBcc = bcc;
    m_calls << QStringLiteral("SetRecipients");
}

void CMemoryPreview::SetDetailsText(const QString& text)
{
    m_strDetails = text;
    m_calls << QStringLiteral("SetDetailsText");
}

void CMemoryPreview::ShowItemText(const QString& text)
{
    m_strItemText = text;
    m_calls << QStringLiteral("ShowItemText");
}
