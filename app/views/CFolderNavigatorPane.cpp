/*
 * Shows a strip of kind buttons and an Up/Down button above a folder list and an empty-text label
 * that share one area, with only one of the two visible at a time. A kind button clears the list
 * and walks the tree given by SetTree, adding one row with its folder path for every folder whose
 * image equals that kind. If no row results, the label shows again. A click on a row reads the
 * tree handle stored in it, selects that folder in the tree and posts WM_LIST_FOLDER to the
 * window. The Up/Down button flips m_bExpanded and emits a request for more or less room.
 */
#include "CFolderNavigatorPane.h"

#include "CFolderTreeCtrl.h"
#include "CResourceIcons.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "ControlIds.h"
#include "WindowMessages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>

namespace {

constexpr int kItemRole = Qt::UserRole;

struct KindButtonEntry
{
    int id;
    const char* tip;
    int kind;
};

// The third value of each entry is compared with the tree's item image in AddRowsBelow, and is
// also the key for the button icon.
constexpr KindButtonEntry kKindButtons[] = {{ControlIds::FolderNavigator::kCalendar, "Calendar", 1},
                                            {ControlIds::FolderNavigator::kContacts, "Contacts", 13},
                                            {ControlIds::FolderNavigator::kTask, "Task", 8},
                                            {ControlIds::FolderNavigator::kJournal, "Journal", 4},
                                            {ControlIds::FolderNavigator::kNotes, "Notes", 5}};

const QString kUpIcon = QStringLiteral(":/icons/nav/up.svg");
const QString kDownIcon = QStringLiteral(":/icons/nav/down.svg");

QToolButton* MakeButton(QWidget* parent, int id, const QIcon& icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    SetControlId(button, id);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// The leading line breaks push the text down from the top of the area, since the label aligns to
// the top.
const QString CFolderNavigatorPane::kEmptyText = QStringLiteral("\r\n\r\n\r\nNo item to display");

CFolderNavigatorPane::CFolderNavigatorPane(QWidget* parent) : QWidget(parent)
{
    // A minimum of 1×1 lets the pane be squeezed almost to nothing.
    setMinimumSize(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    m_btnUpDown = MakeButton(this, ControlIds::FolderNavigator::kUpDown, QIcon(kUpIcon), QStringLiteral("Up"));
    m_btnUpDown->setObjectName(QStringLiteral("m_btnUpDown"));
    connect(m_btnUpDown, &QToolButton::clicked, this, &CFolderNavigatorPane::OnUpDown);
    for (const KindButtonEntry& entry : kKindButtons) {
        QToolButton* button =
            MakeButton(this, entry.id, CResourceIcons::FolderKind(entry.kind), QString::fromLatin1(entry.tip));
        // The kind is captured by value, so each button keeps its own kind after the loop ends.
        connect(button, &QToolButton::clicked, this, [this, kind = entry.kind] { ShowFoldersOfKind(kind); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_btnUpDown);
    m_buttonStrip = new QWidget(this);
    m_buttonStrip->setLayout(buttons);

    m_wndEmpty = new QLabel(kEmptyText, this);
    m_wndEmpty->setObjectName(QStringLiteral("m_wndEmpty"));
    SetControlId(m_wndEmpty, ControlIds::FolderNavigator::kEmpty);
    m_wndEmpty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("m_list"));
    SetControlId(m_list, ControlIds::FolderNavigator::kList);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Folder Path"), QStringLiteral("Folder Path")});
    // A fixed 1000-pixel first column gives long paths room beyond the pane's width.
    m_list->setColumnWidth(0, 1000);
    // Column 1 holds only the ".." mark that AddRow sets for bold folders and is never shown.
    m_list->setColumnHidden(1, true);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->hide();
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { OnClickList(row); });
}

void CFolderNavigatorPane::resizeEvent(QResizeEvent* /*event*/)
{
    m_buttonStrip->setGeometry(0, 0, width(), kButtonStrip);
    // qMax keeps the height from going negative. For example, a pane 20 pixels tall gives the list
    // and the label a height of 0.
    const QRect below(0, kButtonStrip, width(), qMax(0, height() - kButtonStrip));
    m_list->setGeometry(below);
    m_wndEmpty->setGeometry(below);
}

QToolButton* CFolderNavigatorPane::KindButton(int controlId) const
{
    return FindControl<QToolButton>(this, controlId);
}

void CFolderNavigatorPane::ShowList(bool show)
{
    m_list->setVisible(show);
    m_wndEmpty->setVisible(!show);
}

void CFolderNavigatorPane::ShowNoItems()
{
    ShowList(false);
}

void CFolderNavigatorPane::ShowFoldersOfKind(int kind)
{
    // Without a tree, the list is emptied but the visible widget stays as it was, and the expand
    // request is still sent.
    m_list->clear();
    if (m_pTree != nullptr) {
        ShowList(true);
        // The walk starts from each top-level item and passes it to AddRowsBelow, which only tests
        // children, so the top-level items themselves are never listed.
        for (TreeItem root = m_pTree->FirstChild(0); root != 0; root = m_pTree->NextSibling(root))
            AddRowsBelow(root, kind);
        if (m_list->topLevelItemCount() == 0)
            ShowList(false);
    }
    Q_EMIT ExpandRequested();
}

// Rows go in at the top, so the list ends in reverse walk order.
void CFolderNavigatorPane::AddRowsBelow(TreeItem item, int kind)
{
    for (TreeItem child = m_pTree->FirstChild(item); child != 0; child = m_pTree->NextSibling(child)) {
        if (m_pTree->ItemImage(child) == kind)
            AddRow(child, kind);
        // Recursion goes on below every child whether it matched or not, because folders of a kind
        // can sit under folders of another kind.
        AddRowsBelow(child, kind);
    }
}

void CFolderNavigatorPane::AddRow(TreeItem item, int kind)
{
    auto* row = new QTreeWidgetItem();
    row->setText(0, GetFolderPath(item));
    row->setIcon(0, CResourceIcons::FolderKind(kind));
    // The tree handle travels with the row, and OnClickList reads it back to find the folder.
    row->setData(0, kItemRole, QVariant::fromValue<qulonglong>(item));
    if (m_pTree->IsBold(item)) {
        row->setText(1, QStringLiteral(".."));
        QFont bold = row->font(0);
        bold.setBold(true);
        row->setFont(0, bold);
    }
    m_list->insertTopLevelItem(0, row);
}

QString CFolderNavigatorPane::GetFolderPath(TreeItem item) const
{
    QString path;
    if (m_pTree == nullptr)
        return path;
    // The loop stops at the item whose parent is 0, so the top-level label is left out. For
    // example, A > Inbox > Sub gives "Inbox\Sub\".
    for (TreeItem level = item; level != 0 && m_pTree->Parent(level) != 0; level = m_pTree->Parent(level))
        path.prepend(m_pTree->ItemText(level) + QLatin1Char('\\'));
    return path;
}

// A row whose folder has left the tree does nothing.
void CFolderNavigatorPane::OnClickList(QTreeWidgetItem* row)
{
    if (row == nullptr || m_pTree == nullptr)
        return;
    // A handle that is gone fails SelectItem, and the message is not posted.
    const TreeItem item = TreeItem(row->data(0, kItemRole).toULongLong());
    if (!m_pTree->SelectItem(item))
        return;
    PostWindowMessage(window(), WM_LIST_FOLDER, item);
}

void CFolderNavigatorPane::OnUpDown()
{
    // The flag only ever holds 0 or 1. The icon then shows the direction of the next press: Down
    // while expanded, Up while collapsed.
    m_bExpanded = m_bExpanded != 0 ? 0 : 1;
    if (m_bExpanded == 0) {
        Q_EMIT CollapseRequested();
        m_btnUpDown->setIcon(QIcon(kUpIcon));
        m_btnUpDown->setToolTip(QStringLiteral("Up"));
    } else {
        Q_EMIT ExpandRequested();
        m_btnUpDown->setIcon(QIcon(kDownIcon));
        m_btnUpDown->setToolTip(QStringLiteral("Down"));
    }
}
