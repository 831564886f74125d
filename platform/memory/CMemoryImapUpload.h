#pragma once

#include "CImapUploadTarget.h"

#include <QList>
#include <QPair>

// An IMAP account held in memory, for tests: it keeps every appended message by mailbox and
// fails as told.
class CMemoryImapUpload : public CImapUploadTarget
{
public:
    using CImapUploadTarget::AppendMessage;
    bool AppendMessage(const QString& mailbox, QIODevice& message) override
    {
        if (!m_bAppendResult) {
            m_strError = QStringLiteral("NO [OVERQUOTA] Quota exceeded");
            return false;
        }
        m_messages.append({mailbox, message.readAll()});
        return true;
    }
    QString LastErrorText() const override { return m_strError; }

    QList<QPair<QString, QByteArray>> m_messages;
    bool m_bAppendResult = true;
    QString m_strError;
};
