/*
 * Lays out a bold caption over the folder tree and turns tree clicks and key releases into window
 * messages for the top-level window. An item whose only child is the placeholder gets a parse
 * request, and any other item gets a listing request. Checking an item cascades to its whole
 * subtree. While m_bEnabled is 0, the tree's input gate refuses input and clicks or keys show a
 * wait message instead, except Space, which still toggles checks.
 */
#include "CQuensoFolderView.h"

#include "CIconStatic.h"
#include "CMessageBox.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "WindowMessages.h"

#include <QFont>

const QString CQuensoFolderView::kToParse = QStringLiteral("TO PARSE");
const QString CQuensoFolderView::kWaitText = QStringLiteral("Please wait while current process finishes...");

CQuensoFolderView::CQuensoFolderView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
    m_tree = new CFolderTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("m_tree"));
    SetControlId(m_tree, kTreeId);
    // The tree asks this gate before it handles input, so input is refused while the frame has
    // cleared m_bEnabled.
    m_tree->SetInputGate([this] { return m_bEnabled != 0; });
    connect(m_tree, &CFolderTreeCtrl::ItemClicked, this, &CQuensoFolderView::OnClickTree);
    connect(m_tree, &CFolderTreeCtrl::KeyReleased, this, &CQuensoFolderView::OnTreeKeyUp);

    m_wndCaption = new CIconStatic(this);
    m_wndCaption->setObjectName(QStringLiteral("m_wndCaption"));
    SetControlId(m_wndCaption, ControlIds::FolderView::kCaption);
    m_wndCaption->SetText(QStringLiteral("Folder List"));
    QFont captionFont = m_wndCaption->font();
    captionFont.setBold(true);
    m_wndCaption->setFont(captionFont);
}

void CQuensoFolderView::resizeEvent(QResizeEvent* /*event*/)
{
    m_wndCaption->setGeometry(0, 0, width(), kCaptionHeight);
    m_tree->setGeometry(0, kCaptionHeight, width(), qMax(0, height() - kCaptionHeight));
}

void CQuensoFolderView::CheckDescendants(TreeItem item, bool state)
{
    // Depth first: a child's own descendants are set before the child, and leaves are set
    // directly.
    for (TreeItem child = m_tree->FirstChild(item); child != 0; child = m_tree->NextSibling(child)) {
        if (m_tree->FirstChild(child) != 0)
            CheckDescendants(child, state);
        m_tree->SetChecked(child, state);
    }
}

bool CQuensoFolderView::HasPlaceholder(TreeItem item) const
{
    const TreeItem child = m_tree->FirstChild(item);
    return child != 0 && m_tree->ItemText(child) == kToParse;
}

void CQuensoFolderView::RequestParse(TreeItem root)
{
    // The placeholder is removed before the request is posted, so a later click on the same root
    // no longer finds it and asks for a listing instead of a second parse.
    m_tree->DeleteItem(m_tree->FirstChild(root));
    PostWindowMessage(window(), WM_PARSE_FILE_ROOT, root);
}

void CQuensoFolderView::ShowWaitText()
{
    CMessageBox::Show(this, kWaitText);
}

void CQuensoFolderView::OnClickTree(const CFolderTreeCtrl::Hit& hit)
{
    if (m_bEnabled == 0) {
        // A click on empty space while busy is ignored without the message.
        if (hit.item != 0)
            ShowWaitText();
        return;
    }
    const bool onStateIcon = hit.zone == CFolderTreeCtrl::HitZone::StateIcon;
    if (hit.item != 0 && HasPlaceholder(hit.item)) {
        // A click on the check box of an unparsed archive only checks it; a click anywhere else on
        // it opens it.
        if (!onStateIcon)
            RequestParse(hit.item);
    } else if (hit.item != 0 && hit.zone == CFolderTreeCtrl::HitZone::Label) {
        // Posted, so the listing runs after this handler returns.
        PostWindowMessage(window(), WM_LIST_FOLDER, hit.item);
    }
    // The control has toggled the item itself; its subtree follows.
    if (hit.item != 0 && onStateIcon)
        CheckDescendants(hit.item, m_tree->IsChecked(hit.item));
    m_tree->setFocus();
}

void CQuensoFolderView::OnTreeKeyUp(int key)
{
    const TreeItem caret = m_tree->CaretItem();
    // Space is handled before the m_bEnabled test, so it toggles checks even while the frame is
    // busy.
    if (key == Qt::Key_Space) {
        if (caret == 0)
            return;
        const bool state = !m_tree->IsChecked(caret);
        m_tree->SetChecked(caret, state);
        CheckDescendants(caret, state);
        return;
    }
    // An arrow key while the frame works would start a listing inside its operation.
    if (m_bEnabled == 0) {
        ShowWaitText();
        return;
    }
    if (caret != 0) {
        if (HasPlaceholder(caret))
            RequestParse(caret);
        else
            SendWindowMessage(window(), WM_LIST_FOLDER, caret);
    }
    m_tree->setFocus();
}
