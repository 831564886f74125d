#pragma once

#include "CBodyPreviewDlg.h"
#include "CPreviewTarget.h"
#include "ControlIds.h"

#include <QColor>
#include <QList>
#include <QPen>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class CAttachmentListCtrl;
class CIconStatic;
class QPlainTextEdit;

// One item's preview: a painted header (subject, sender, date, To, Cc and Bcc) inside a
// frame whose colour tells the item type, the attachment names, a text pane for the property
// text of events, tasks and contacts, and the body. Status pages fill the whole view.
class CQuensoMailPreviewView : public QWidget, public CPreviewTarget
{
    Q_OBJECT

public:
    static constexpr int kInfoBarId = ControlIds::MailPreview::kInfoBar;
    static constexpr int kListId = ControlIds::MailPreview::kAttachments;
    static constexpr int kTextPaneId = ControlIds::MailPreview::kTextPane;

    // One text of the painted header, where and how it is drawn.
    struct HeaderText
    {
        QString Text;
        QRect Rect;
        bool Bold = false;
        QColor Color;
    };

    explicit CQuensoMailPreviewView(QWidget* parent = nullptr);
    ~CQuensoMailPreviewView() override;

    // itemType -1 stands for none.
    void SetHeader(const QString& from, const QString& subject, int itemType, const QString& key2);
    void SetRecipients(const QString& to, const QString& cc, const QString& bcc) override;
    void SetDate(const QString& text);
    void SetAttachmentList(const QStringList& names, const QStringList& damaged = {}) override;
    void ShowPage(const QString& path) override;
    CBodyPreviewDlg* GetBodyDlg() const { return m_bodyDlg; }

    QString GetItemKey() const override { return m_strDate; }
    QString GetItemKey2() const override { return m_strItemKey2; }
    void SetDetailsText(const QString& text) override;
    void ShowItemText(const QString& text) override;

    static QColor BorderColor(int itemType);
    // "progress.html", "completed.html" or "selfolder.mht" after the path's first character.
    static bool IsStatusPage(const QString& path);

    // The texts the header paints in the current size, in painting order.
    QList<HeaderText> HeaderTexts() const;
    int SeparatorY() const;

    bool IsFullPage() const { return m_bFullPage != 0; }
    bool AttachmentsShown() const { return m_bAttachmentsShown != 0; }
    CAttachmentListCtrl* AttachmentList() const { return m_attachList; }
    QPlainTextEdit* TextPane() const { return m_textPane; }

    // The header's texts, as the setters left them: the key texts whole, the others as far as
    // the header can show them (ShownText).
    QString m_strFrom = QStringLiteral("From");
    QString m_strTo = QStringLiteral("To");
    QString m_strCc;
    QString m_strBcc;
    QString m_strSubject;
    QString m_strDate = QStringLiteral("Date");
    int m_nItemType = -1;
    QString m_strItemKey2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls(bool withAttachments);
    int RecipientLinesHeight() const;
    void OpenAttachment(const QString& givenName, const QString& shownName);

    CBodyPreviewDlg* m_bodyDlg;
    CIconStatic* m_infoBar;
    CAttachmentListCtrl* m_attachList;
    QPlainTextEdit* m_textPane;
    QPen m_penGrid{QColor(192, 192, 192), 1, Qt::SolidLine};
    int m_nBorder = 7;
    int m_nHeaderBase = 100;
    unsigned char m_bHasAttachments = 0;
    unsigned char m_bFullPage = 1;
    unsigned char m_bAttachmentsShown = 0;
};
