#pragma once

#include "CPreviewTarget.h"

// A preview held in memory, for tests and benchmarks: it keeps what it was last given, and
// the names of the calls in order. The item keys are set by the test.
class CMemoryPreview : public CPreviewTarget
{
public:
    void ShowPage(const QString& path) override;
    void SetAttachmentList(const QStringList& names, const QStringList& damaged = {}) override;
    void SetRecipients(const QString& to, const QString& cc, const QString& bcc) override;
    QString GetItemKey() const override { return m_strItemKey; }
    QString GetItemKey2() const override { return m_strItemKey2; }
    void SetDetailsText(const QString& text) override;
    void ShowItemText(const QString& text) override;

    QString m_strItemKey;
    QString m_strItemKey2;

    QString m_strPage;
    QStringList m_attachments;
    QStringList m_damagedAttachments;
    QString m_strTo;
    QString m_strCc;
    QString m_strBcc;
    QString m_strDetails;
    QString m_strItemText;
    QStringList m_calls;
};
