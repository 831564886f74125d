#pragma once

#include "CPreviewTarget.h"

#include <QWidget>

class QLabel;
class QTextBrowser;

// The body window of the preview: a page or a status text.
class CBodyPreviewDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CBodyPreviewDlg(QWidget* parent = nullptr);

    void Navigate(const QString& path);
    void ShowStatusText(const QString& text);
    QString StatusText() const;

private:
    QTextBrowser* m_browser;
};

// The item preview: a header (sender, subject, date, recipients), the attachment names and the
// body. A plain form that serves until the full preview lands.
class CQuensoMailPreviewView : public QWidget, public CPreviewTarget
{
    Q_OBJECT

public:
    explicit CQuensoMailPreviewView(QWidget* parent = nullptr);

    void SetHeader(const QString& from, const QString& subject, int itemType, const QString& key2);
    void SetRecipients(const QString& to, const QString& cc, const QString& bcc) override;
    void SetDate(const QString& text);
    void SetAttachmentList(const QStringList& names) override;
    void ShowPage(const QString& path) override;
    CBodyPreviewDlg* GetBodyDlg() const { return m_bodyDlg; }

    QString GetItemKey() const override { return m_strDate; }
    QString GetItemKey2() const override { return m_strItemKey2; }
    void SetDetailsText(const QString& text) override;
    void ShowItemText(const QString& text) override;

    QString m_strFrom = QStringLiteral("From");
    QString m_strTo = QStringLiteral("To");
    QString m_strCc;
    QString m_strBcc;
    QString m_strSubject;
    QString m_strDate = QStringLiteral("Date");
    QString m_strItemKey2;
    int m_nItemType = -1;
    QStringList m_attachments;
    QString m_strPage;

private:
    void UpdateHeader();

    QLabel* m_header;
    CBodyPreviewDlg* m_bodyDlg;
};
