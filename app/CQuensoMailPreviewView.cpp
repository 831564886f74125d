/*
 * Builds the preview pane: a plain-text header label above a body browser that does not follow
 * links on click. CBodyPreviewDlg shows either a resource page or the start of a file as plain
 * text. CQuensoMailPreviewView stores the header fields and rebuilds the label after each setter,
 * so the label always shows the latest values.
 */
#include "CQuensoMailPreviewView.h"

#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// 64 * 1024 = 65536 bytes at most are read from a message file.
constexpr qint64 kShownMessageBytes = 64 * 1024;

} // namespace

CBodyPreviewDlg::CBodyPreviewDlg(QWidget* parent) : QWidget(parent)
{
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    m_browser->setOpenLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

// Status pages come from the resources; a message is shown as its text.
void CBodyPreviewDlg::Navigate(const QString& path)
{
    if (path.startsWith(QLatin1String("qrc:"))) {
        // Resource pages go through setSource so they render with their own formatting.
        m_browser->setSource(QUrl(path));
        return;
    }
    QFile file(path);
    // A file that cannot be opened empties the body. A longer file shows only its first
    // kShownMessageBytes bytes.
    m_browser->setPlainText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(kShownMessageBytes))
                                                           : QString());
}

void CBodyPreviewDlg::ShowStatusText(const QString& text)
{
    m_browser->setPlainText(text);
}

QString CBodyPreviewDlg::StatusText() const
{
    return m_browser->toPlainText();
}

CQuensoMailPreviewView::CQuensoMailPreviewView(QWidget* parent) : QWidget(parent)
{
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("m_header"));
    m_header->setTextFormat(Qt::PlainText);
    m_bodyDlg = new CBodyPreviewDlg(this);
    m_bodyDlg->setObjectName(QStringLiteral("m_bodyDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_bodyDlg, 1);
    // The start page shows until the first item is previewed. The header is built once here from
    // empty fields.
    m_bodyDlg->Navigate(QStringLiteral("qrc:/pages/start.html"));
    UpdateHeader();
}

void CQuensoMailPreviewView::UpdateHeader()
{
    // Subject "Hi", sender "Ann" and date "Mon" give "Hi\nAnn    Mon". The To and Attachments
    // lines appear only when they have text; Cc and Bcc are stored but never shown.
    QStringList lines{m_strSubject, m_strFrom + QStringLiteral("    ") + m_strDate};
    if (!m_strTo.isEmpty())
        lines << QStringLiteral("To: ") + m_strTo;
    if (!m_attachments.isEmpty())
        lines << QStringLiteral("Attachments: ") + m_attachments.join(QStringLiteral(", "));
    m_header->setText(lines.join(QLatin1Char('\n')));
}

void CQuensoMailPreviewView::SetHeader(const QString& from, const QString& subject, int itemType, const QString& key2)
{
    m_strFrom = from;
    m_strSubject = subject;
    m_nItemType = itemType;
    m_strItemKey2 = key2;
    // A new header clears the previous item's attachments but keeps its To and date until their
    // own setters run.
    m_attachments.clear();
    UpdateHeader();
}

void CQuensoMailPreviewView::SetRecipients(const QString& to, const QString& cc, const QString& bcc)
{
    m_strTo = to;
    m_strCc = cc;
    m_strBcc = bcc;
    UpdateHeader();
}

void CQuensoMailPreviewView::SetDate(const QString& text)
{
    m_strDate = text;
    UpdateHeader();
}

void CQuensoMailPreviewView::SetAttachmentList(const QStringList& names)
{
    m_attachments = names;
    UpdateHeader();
}

void CQuensoMailPreviewView::ShowPage(const QString& path)
{
    m_strPage = path;
    m_bodyDlg->Navigate(path);
}

// The details text is accepted and ignored.
void CQuensoMailPreviewView::SetDetailsText(const QString& /*text*/) {}

void CQuensoMailPreviewView::ShowItemText(const QString& text)
{
    // Replaces the body with plain text; m_strPage keeps the last page path.
    m_bodyDlg->ShowStatusText(text);
}
