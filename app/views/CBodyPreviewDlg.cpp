/*
 * Shows a message body or a status page in an embedded browser, or a plain text in a read-only box
 * laid over the same area, one of them visible at a time. Navigate chooses the page: a known
 * status page name maps to a built-in resource when no such file exists, resource paths and HTML
 * pages load directly, and anything else is unpacked as a message into a new folder from
 * CPreviewFolders, whose parts stay available through Attachments and CopyAttachment. Each branch
 * sets the browser's allowed folder to match what it loads. An event filter on the three child
 * views and keyPressEvent swallow Enter, Escape and Backspace.
 */
#include "CBodyPreviewDlg.h"

#include "CDirUtil.h"
#include "CIconStatic.h"
#include "CPreviewFolders.h"
#include "CWebBrowser2.h"
#include "ControlId.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QStyle>

Q_LOGGING_CATEGORY(lcBody, "olm.app.bodypreview", QtWarningMsg)

namespace {

// Status pages by the names the callers use, and the program's own page each stands for.
struct StatusPage
{
    const char* name;
    const char* resource;
};
// Matched against the lowercased file name only, so "SelFolder.mht" as the constructor passes it
// matches "selfolder.mht" and loads ":/pages/start.html".
constexpr StatusPage kStatusPages[] = {
    {"completed.html", ":/pages/completed.html"},
    {"progress.html", ":/pages/progress.html"},
    {"selfolder.mht", ":/pages/start.html"},
    {"start.html", ":/pages/start.html"},
};

QPlainTextEdit* MakeTextBox(QWidget* parent, int id)
{
    auto* box = new QPlainTextEdit(parent);
    SetControlId(box, id);
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return box;
}

} // namespace

CBodyPreviewDlg::CBodyPreviewDlg(QWidget* parent) : QWidget(parent), m_pFolders(std::make_unique<CPreviewFolders>())
{
    setObjectName(QStringLiteral("CBodyPreviewDlg"));
    SetControlId(this, kDialogId);
    m_edit = MakeTextBox(this, ControlIds::BodyPreview::kText);
    m_edit->setObjectName(QStringLiteral("m_edit"));
    m_edit->hide();
    m_richEdit = MakeTextBox(this, ControlIds::BodyPreview::kRichText);
    m_richEdit->setObjectName(QStringLiteral("m_richEdit"));
    m_richEdit->setFrameShape(QFrame::NoFrame);
    m_browser = new CWebBrowser2(this);
    m_browser->setObjectName(QStringLiteral("m_browser"));
    SetControlId(m_browser, ControlIds::BodyPreview::kBrowser);
    m_infoBar = new CIconStatic(this);
    SetControlId(m_infoBar, ControlIds::BodyPreview::kInfoBar);
    m_infoBar->SetText(InfoBarText());
    m_infoBar->SetIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    m_infoBar->m_crBack = QColor(255, 255, 166);
    m_infoBar->m_crText = Qt::black;
    // Kept at zero size here and again in resizeEvent, so the bar takes no room over the body.
    m_infoBar->setGeometry(0, 0, 0, 0);
    // The filters let IsSwallowedKey catch the keys in whichever child has focus, before that
    // child sees them.
    m_richEdit->installEventFilter(this);
    m_edit->installEventFilter(this);
    m_browser->installEventFilter(this);
    Navigate(QStringLiteral("SelFolder.mht"));
}

CBodyPreviewDlg::~CBodyPreviewDlg() = default;

QString CBodyPreviewDlg::InfoBarText()
{
    return QStringLiteral("Webpage content which contain active x will and some images will not be display");
}

QString CBodyPreviewDlg::StatusPageAddress(const QString& path)
{
    const QString name = QFileInfo(path).fileName().toLower();
    for (const StatusPage& page : kStatusPages) {
        if (name == QLatin1String(page.name))
            return QString::fromLatin1(page.resource);
    }
    return {};
}

void CBodyPreviewDlg::Navigate(const QString& path)
{
    m_richEdit->hide();
    m_edit->hide();
    m_browser->SetVisible(true);
    m_browser->show();
    const QString statusPage = StatusPageAddress(path);
    QString address;
    // A status page name loads the program's own page only when no file of that name exists; an
    // existing file falls through to the branch for pages on disk, which lets the browser read its
    // folder.
    if (!statusPage.isEmpty() && !QFileInfo::exists(path)) {
        m_browser->SetAllowedFolder(QString());
        address = statusPage;
    } else if (path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:"))) {
        m_browser->SetAllowedFolder(QString());
        address = path;
    } else if (!statusPage.isEmpty() || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        // A page on disk brings its folder's files along.
        m_browser->SetAllowedFolder(QFileInfo(path).absolutePath());
        address = path;
    } else {
        // Anything else is treated as a message and unpacked; an empty result from a failed unpack
        // shows about:blank below.
        address = UnpackMessage(path);
    }
    m_browser->Navigate2(address.isEmpty() ? QStringLiteral("about:blank") : address);
    m_browser->SetProperty554(true);
    update();
}

QString CBodyPreviewDlg::UnpackMessage(const QString& path)
{
    // Cleared first so a failed unpack leaves no parts of the previous message behind.
    m_attachments.clear();
    const QString folder = m_pFolders->NewPageFolder();
    CMessageUnpacker unpacker;
    // A folder that could not be made counts the same as a failed unpack.
    if (folder.isEmpty() || !unpacker.UnpackFile(path, folder)) {
        qCDebug(lcBody) << "message not unpacked:" << path;
        m_browser->SetAllowedFolder(QString());
        return {};
    }
    m_attachments = unpacker.Attachments();
    m_browser->SetAllowedFolder(folder);
    return unpacker.PagePath();
}

void CBodyPreviewDlg::ShowStatusText(const QString& text)
{
    m_browser->SetVisible(false);
    m_browser->hide();
    m_edit->hide();
    m_richEdit->setPlainText(text);
    m_richEdit->show();
    update();
}

QString CBodyPreviewDlg::SafeFileName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        // Control characters and both kinds of slash become '_' and leading dots go after
        // trimming, so "../a/b.txt" becomes ".._a_b.txt" and then "_a_b.txt".
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        safe += (control || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    }
    safe = safe.trimmed();
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    // File systems take 255 bytes; the extension is kept.
    while (safe.toUtf8().size() > 200) {
        const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
        // When a dot past the first character lies within the last 16 characters, the character
        // just before it is removed, so a 250-byte ASCII name ending in ".pdf" loses 50 characters
        // of its stem and keeps ".pdf"; otherwise the last character is removed.
        const qsizetype cut = dot > 0 && safe.size() - dot <= 16 ? dot - 1 : safe.size() - 1;
        safe.remove(cut, 1);
    }
    // A name that ends up empty, such as ".." or only spaces, becomes "attachment".
    return safe.isEmpty() ? QStringLiteral("attachment") : safe;
}

QString CBodyPreviewDlg::CopyAttachment(const CMessageUnpacker::Attachment& part)
{
    // A new folder for each copy keeps copies with the same safe name apart; QFile::copy does not
    // overwrite an existing file.
    const QString folder = m_pFolders->NewCopyFolder();
    if (folder.isEmpty())
        return {};
    const QString copy = CDirUtil::FilePath(folder, SafeFileName(part.Name));
    if (!QFile::copy(part.Path, copy)) {
        qCDebug(lcBody) << "attachment not copied:" << part.Path;
        return {};
    }
    // The copy is left readable by its owner only, with no write permission.
    QFile::setPermissions(copy, QFile::ReadOwner);
    return copy;
}

void CBodyPreviewDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // All three views fill the widget, since Navigate and ShowStatusText hide all but one.
    const QRect all(0, 0, width(), height());
    m_browser->setGeometry(all);
    m_richEdit->setGeometry(all);
    m_edit->setGeometry(all);
    m_infoBar->setGeometry(0, 0, 0, 0);
}

namespace {

// Enter and Escape never close the body, and Backspace never steps back.
bool IsSwallowedKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

void CBodyPreviewDlg::keyPressEvent(QKeyEvent* event)
{
    // Accepted and not passed to QWidget, so these keys go no further up to the parent.
    if (IsSwallowedKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CBodyPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (IsSwallowedKey(event)) {
        event->accept();
        // Returning true stops the event before the watched child gets it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
