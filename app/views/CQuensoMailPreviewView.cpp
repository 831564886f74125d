/*
 * Shows one archive item. paintEvent draws a frame in the item type's colour and the header texts
 * that HeaderTexts places, and LayoutControls places three children inside the frame: the
 * attachment list, a plain-text pane and the body dialog. Each setter stores its texts, redoes the
 * layout when geometry can change and schedules a repaint. SetHeader clears the attachment flag
 * that SetAttachmentList sets, so an item's attachments are given after its header. A path that
 * IsStatusPage accepts makes ShowPage give the body the whole frame and shrink the other children
 * to nothing.
 */
#include "CQuensoMailPreviewView.h"

#include "CAttachmentListCtrl.h"
#include "CBodyPreviewDlg.h"
#include "CIconStatic.h"
#include "CMessageBox.h"
#include "CShell.h"
#include "CSysIconList.h"
#include "ControlId.h"
#include "ItemType.h"
#include "ShownText.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

// With QtWarningMsg as the threshold, the qCDebug line in OpenAttachment stays silent unless
// logging rules enable debug output for this category.
Q_LOGGING_CATEGORY(lcPreview, "olm.app.preview", QtWarningMsg)

namespace {

const QColor kLabelGrey(130, 130, 130);
// Labels, subject and sender start kLabelX pixels in; recipient addresses start at kValueX, 30
// pixels right of their labels.
constexpr int kLabelX = 21;
constexpr int kValueX = 51;

// Item types whose property text sits beside the body.
bool HasPropertyText(int itemType)
{
    // These types get the text pane in the left half and the body in the right half (see
    // LayoutControls); sticky notes have a border colour but no pane.
    switch (itemType) {
    case kItemTypeJournal:
    case kItemTypeTask:
    case kItemTypeAppointment:
    case kItemTypeContact:
    case kItemTypeContactFolder:
        return true;
    default:
        return false;
    }
}

// Header texts stay on one line.
QString OneLine(const QString& text)
{
    // Every code unit below 0x20 becomes a space, so "a\r\nb" turns into "a  b", and the eliding
    // in paintEvent measures the same single line that is drawn.
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    }
    return line;
}

// Address lists as the reader keeps them ("Name<addr>;addr") read as a mail program shows them.
QString DisplayAddresses(const QString& list)
{
    // Static, so each pattern is compiled once. A non-space before '<' gets a space, and each ';'
    // with any spaces after it becomes "; ": "Ann<a@x>;b@y" reads "Ann <a@x>; b@y", and an already
    // spaced "Ann <a@x>" is left alone.
    static const QRegularExpression nameBeforeAddress(QStringLiteral("(\\S)<"));
    static const QRegularExpression separator(QStringLiteral(";\\s*"));
    QString shown = list;
    shown.replace(nameBeforeAddress, QStringLiteral("\\1 <"));
    shown.replace(separator, QStringLiteral("; "));
    return shown;
}

} // namespace

CQuensoMailPreviewView::CQuensoMailPreviewView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CQuensoMailPreviewView"));
    // paintEvent fills the whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    m_bodyDlg = new CBodyPreviewDlg(this);
    m_bodyDlg->show();

    m_infoBar = new CIconStatic(this);
    SetControlId(m_infoBar, kInfoBarId);
    m_infoBar->SetText(CBodyPreviewDlg::InfoBarText());
    m_infoBar->SetIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_infoBar->m_crBack = QColor(255, 255, 166);
    m_infoBar->m_crText = Qt::black;

    m_attachList = new CAttachmentListCtrl(this);
    m_attachList->setObjectName(QStringLiteral("m_attachList"));
    SetControlId(m_attachList, kListId);
    m_attachList->setGeometry(10, 10, 390, 190);
    connect(m_attachList, &CAttachmentListCtrl::OpenRequested, this, &CQuensoMailPreviewView::OpenAttachment);

    // Property text from the archive is shown as text, never read as markup.
    m_textPane = new QPlainTextEdit(this);
    m_textPane->setObjectName(QStringLiteral("m_textPane"));
    SetControlId(m_textPane, kTextPaneId);
    m_textPane->setReadOnly(true);
    m_textPane->setGeometry(10, 10, 90, 90);
    // m_bFullPage starts at 1, so the body fills the frame until a non-status page is shown or
    // ShowItemText runs.
    LayoutControls(false);
}

CQuensoMailPreviewView::~CQuensoMailPreviewView() = default;

// Types without a colour of their own, the contact folder and -1 among them, get grey.
QColor CQuensoMailPreviewView::BorderColor(int itemType)
{
    switch (itemType) {
    case kItemTypeJournal:
        return {0, 128, 0};
    case kItemTypeTask:
        return {255, 85, 85};
    case kItemTypeAppointment:
        return {80, 80, 255};
    case kItemTypeContact:
        return {255, 191, 128};
    case kItemTypeStickyNote:
        return {255, 255, 128};
    default:
        return {133, 133, 133};
    }
}

bool CQuensoMailPreviewView::IsStatusPage(const QString& path)
{
    // Matching is case-insensitive and by substring, and indexOf must be above 0:
    // "C:/x/Start.html" matches at 5, a bare "start.html" at 0 does not, and "restart.html"
    // matches too.
    const QString lower = path.toLower();
    for (const QLatin1String name : {QLatin1String("completed.html"), QLatin1String("progress.html"),
                                     QLatin1String("selfolder.mht"), QLatin1String("start.html")}) {
        if (lower.indexOf(name) > 0)
            return true;
    }
    return false;
}

void CQuensoMailPreviewView::SetHeader(const QString& from, const QString& subject, int itemType, const QString& key2)
{
    m_strFrom = ShownText(from);
    m_strSubject = ShownText(subject);
    m_nItemType = itemType;
    m_strItemKey2 = key2;
    // A new header starts without an attachment row; SetAttachmentList turns it back on.
    m_bAttachmentsShown = 0;
    LayoutControls(false);
    update();
}

void CQuensoMailPreviewView::SetRecipients(const QString& to, const QString& cc, const QString& bcc)
{
    m_strTo = ShownText(to);
    m_strCc = ShownText(cc);
    m_strBcc = ShownText(bcc);
    // Cc and Bcc change RecipientLinesHeight, which moves every child below the header, so the
    // layout is redone with the current attachment state.
    LayoutControls(m_bAttachmentsShown != 0);
    update();
}

void CQuensoMailPreviewView::SetDate(const QString& text)
{
    // Stored unchanged, since GetItemKey returns this text; the date moves no child, so a repaint
    // is enough.
    m_strDate = text;
    update();
}

void CQuensoMailPreviewView::SetAttachmentList(const QStringList& names, const QStringList& damaged)
{
    m_attachList->clear();
    QStringList damagedLeft = damaged;
    for (const QString& name : names) {
        // A name without a dot is shown and given its icon as a message: "Report" becomes
        // "Report.msg", while "a.pdf" stays as it is. removeOne takes one match out of damagedLeft
        // per flag, so names {x, x} with damaged {x} flag only the first x.
        const QString shown = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".msg");
        m_attachList->InsertName(shown, name, CSysIconList::GetIconIndex(shown), damagedLeft.removeOne(name));
    }
    m_bAttachmentsShown = names.isEmpty() ? 0 : 1;
    LayoutControls(m_bAttachmentsShown != 0);
    update();
}

void CQuensoMailPreviewView::ShowPage(const QString& path)
{
    // The full-page choice is made before the layout, which reads it.
    m_bFullPage = IsStatusPage(path) ? 1 : 0;
    LayoutControls(m_bAttachmentsShown != 0);
    m_bodyDlg->Navigate(path);
    update();
}

void CQuensoMailPreviewView::SetDetailsText(const QString& text)
{
    m_textPane->setPlainText(ShownLines(text));
}

void CQuensoMailPreviewView::ShowItemText(const QString& text)
{
    // Only the flag changes here; the children move at the next LayoutControls call, from a setter
    // or a resize.
    m_bFullPage = 0;
    m_bodyDlg->ShowStatusText(text);
    update();
}

int CQuensoMailPreviewView::RecipientLinesHeight() const
{
    // 15 pixels for each Cc and Bcc line present, giving 0, 15 or 30; the To line belongs to the
    // fixed header.
    return (m_strCc.isEmpty() ? 0 : 15) + (m_strBcc.isEmpty() ? 0 : 15);
}

void CQuensoMailPreviewView::LayoutControls(bool withAttachments)
{
    // Kept for SeparatorY and HeaderTexts, which draw the attachment label and the separator to
    // match this layout.
    m_bHasAttachments = withAttachments ? 1 : 0;
    const int b = m_nBorder;
    const int cx = width();
    const int cy = height();
    m_infoBar->setGeometry(0, 0, 0, 0);
    if (m_bFullPage) {
        // A status page takes the frame inset by 2b on each side: with b = 7 in a 400 by 300 view,
        // the body gets (14, 14, 372, 272).
        m_bodyDlg->setGeometry(2 * b, 2 * b, cx - 4 * b, cy - 4 * b);
        m_attachList->setGeometry(0, 0, 0, 0);
        m_textPane->setGeometry(0, 0, 0, 0);
        return;
    }
    const int h = RecipientLinesHeight();
    // For types without property text bodyX is 2b, which leaves the pane zero wide. Take a contact
    // with b = 7, cx = 600, no Cc or Bcc and no attachments: bodyX = 307, the pane starts at y 110
    // and is 293 wide, the body starts at y 130 and is 279 wide. With attachments both start at y
    // 131, below a 472-wide list at y 75.
    const int bodyX = HasPropertyText(m_nItemType) ? cx / 2 + b : 2 * b;
    const int bodyY = withAttachments ? 3 * b + h + 110 : 5 * b + h + 95;
    const int paneY = withAttachments ? 3 * b + h + 110 : 5 * b + h + 75;
    if (withAttachments)
        m_attachList->setGeometry(2 * b + 100, h + 75, cx - 4 * b - 100, 35);
    else
        m_attachList->setGeometry(0, 0, 0, 0);
    m_textPane->setGeometry(2 * b, paneY, bodyX - 2 * b, cy - 2 * b - paneY);
    m_bodyDlg->setGeometry(bodyX, bodyY, cx - 2 * b - bodyX, cy - 2 * b - bodyY);
}

void CQuensoMailPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls(m_bAttachmentsShown != 0);
}

int CQuensoMailPreviewView::SeparatorY() const
{
    // With m_nHeaderBase at 100, the line sits below the attachment row at 115, 130 or 145 for
    // none, one or both of Cc and Bcc, and at 95 without attachments.
    return m_bHasAttachments ? m_nHeaderBase + RecipientLinesHeight() + 15 : m_nHeaderBase - 5;
}

QList<CQuensoMailPreviewView::HeaderText> CQuensoMailPreviewView::HeaderTexts() const
{
    const QRect client = rect();
    const int l = client.left();
    const int t = client.top();
    const int r = client.right() + 1;
    const int bottom = client.bottom() + 1;
    // r is one past the right edge. Each rectangle runs from its offset to the given right edge
    // and down to the bottom; only the top and the width matter, since texts are drawn top-aligned
    // on one line and elided to the width.
    auto from = [&](int x, int y, int right) { return QRect(QPoint(l + x, t + y), QPoint(right - 1, bottom - 1)); };

    QList<HeaderText> texts;
    // The subject must stay first, because paintEvent gives index 0 the larger subject font.
    texts.append({m_strSubject, from(kLabelX, 21, r - kLabelX), true, Qt::black});
    // The sender and the date take the font and colour the lines above them left selected.
    bool bold = true;
    QColor color = kLabelGrey;
    if (m_bHasAttachments)
        texts.append({QStringLiteral("Attachments:"), from(kLabelX, 76 + RecipientLinesHeight(), r), true, kLabelGrey});
    auto recipientLine = [&](const QString& label, const QString& value, int y) {
        texts.append({label, from(kLabelX, y, r), true, kLabelGrey});
        texts.append({DisplayAddresses(value), from(kValueX, y, r - kLabelX), false, Qt::black});
        bold = false;
        color = Qt::black;
    };
    if (!m_strTo.isEmpty())
        recipientLine(QStringLiteral("To:"), m_strTo, 60);
    if (!m_strCc.isEmpty())
        recipientLine(QStringLiteral("Cc:"), m_strCc, 74);
    if (!m_strBcc.isEmpty())
        recipientLine(QStringLiteral("Bcc:"), m_strBcc, m_strCc.isEmpty() ? 74 : 88);
    // The sender stops 221 pixels from the right; the date fills the 200 pixels from there up to
    // kLabelX from the edge.
    texts.append({DisplayAddresses(m_strFrom), from(kLabelX, 41, r - 221), bold, color});
    texts.append({m_strDate, QRect(QPoint(r - 221, t + 41), QPoint(r - kLabelX - 1, bottom - 1)), bold, color});
    return texts;
}

void CQuensoMailPreviewView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    const int b = m_nBorder;
    const QColor border = BorderColor(m_nItemType);
    painter.fillRect(client, border);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // A one-pixel stroke reaches one pixel past the rectangle's right and bottom, hence -b - 1: in
    // a view 400 wide the outline spans x 7 to 392, which leaves b border pixels on both sides.
    painter.drawRect(client.adjusted(b, b, -b - 1, -b - 1));

    painter.setPen(m_penGrid);
    const int y = SeparatorY();
    painter.drawLine(client.left() + 2 * b, y, client.right() - 2 * b, y);

    QFont regular = font();
    QFont bold = regular;
    bold.setBold(true);
    QFont subject = bold;
    subject.setPointSizeF(regular.pointSizeF() + 1);
    const QList<HeaderText> texts = HeaderTexts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const HeaderText& text = texts.at(i);
        painter.setFont(i == 0 ? subject : (text.Bold ? bold : regular));
        painter.setPen(text.Color);
        const QString line = painter.fontMetrics().elidedText(OneLine(text.Text), Qt::ElideRight, text.Rect.width());
        painter.drawText(text.Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    }
}

void CQuensoMailPreviewView::OpenAttachment(const QString& givenName, const QString& shownName)
{
    const QList<CMessageUnpacker::Attachment>& parts = m_bodyDlg->Attachments();
    const auto part = std::find_if(parts.cbegin(), parts.cend(), [&](const CMessageUnpacker::Attachment& each) {
        return each.Name == givenName || each.Name == shownName;
    });
    // A missing part, an empty copy path or a failed open all end in the message box.
    const QString copy = part == parts.cend() ? QString() : m_bodyDlg->CopyAttachment(*part);
    if (!copy.isEmpty() && CShell::Open(copy))
        return;
    // The extra text tells a part missing from the message apart from a failed copy or open.
    qCDebug(lcPreview) << "attachment not opened:" << givenName << (part == parts.cend() ? "not in the message" : "");
    CMessageBox::Show(this, QStringLiteral("The attachment cannot be opened."));
}
