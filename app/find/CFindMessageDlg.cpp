/*
 * Searches the mail of chosen folders and lists the hits in one grid. The dialog builds a
 * checkable copy of the main folder tree, keeping two parallel lists that pair each copied item
 * with its source tree item; the search, the analysis page and the found-message windows all
 * translate through that pairing. OnFindNow gathers the checked copies and, in search mode only,
 * reads the criteria before SearchCheckedFolders hands each folder to the engine that owns it.
 * While that walk runs, m_bSearching and m_bWalking decide whether the dialog may close or a hit
 * may open. A double-clicked hit opens a CFoundMessageWnd, which the host fills by redirecting its
 * preview output for one item.
 */
#include "CFindMessageDlg.h"

#include "CAnalysePage.h"
#include "CBusyAnimation.h"
#include "CFindHost.h"
#include "CFolderTreeCtrl.h"
#include "CFoundMessageWnd.h"
#include "CItemReportCtrl.h"
#include "CMessageBox.h"
#include "COlmEngine.h"
#include "CQuensoMailPreviewView.h"
#include "CResourceIcons.h"
#include "CWindowMessageEvent.h"
#include "CommandIds.h"
#include "ControlId.h"
#include "ItemGridRow.h"
#include "ItemType.h"
#include "PreviewItemRecord.h"
#include "ShownText.h"
#include "WindowMessages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

// Only warnings and above are logged unless the category is enabled, so the debug line for a
// skipped folder is normally silent.
Q_LOGGING_CATEGORY(lcFind, "olm.app.find", QtWarningMsg)

namespace {

// Commands of the result grid's menu; what they do for a hit is not built yet.
struct ResultMenuCommand
{
    int id;
    const char* text;
};
constexpr ResultMenuCommand kResultMenu[] = {
    {CommandIds::kSaveHitAsMsg, "Save as Msg"},    {CommandIds::kSaveHitAsEml, "Save as Eml"},
    {CommandIds::kSaveHitAsTxt, "Save as Txt"},    {CommandIds::kSaveHitAsRtf, "Save as Rtf"},
    {CommandIds::kSaveHitAsPdf, "Save as PDF"},    {CommandIds::kSaveHitAsHtml, "Save as Html"},
    {CommandIds::kSaveHitAsMhtml, "Save as Mhtml"}};

// Returns the cell's text, or an empty string when the row has no cell at that index.
QString CellText(const CGridRow& row, int cell)
{
    const CGridCell* item = row.GetItem(cell);
    return item != nullptr ? item->Text() : QString();
}

// Returns 0 both for a missing cell and for a cell that carries no hidden value, so a caller
// cannot tell the two apart.
quint64 CellValue(const CGridRow& row, int cell)
{
    const CGridCell* item = row.GetItem(cell);
    return item != nullptr ? item->HiddenValue().value_or(0) : 0;
}

// Every button of the dialog is made here, so none of them becomes a default button.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    SetControlId(button, id);
    // Enter starts nothing in this dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

const QString CFindMessageDlg::kNothingChecked = QStringLiteral("Please check the items in folder tree to find.");
const QString CFindMessageDlg::kNothingCheckedForAnalysis =
    QStringLiteral("Please check the items in folder tree to analyse.");
const QString CFindMessageDlg::kNoCriteria = QStringLiteral("Please enter the desired search criteria");
const QString CFindMessageDlg::kCloseRefused =
    QStringLiteral("You can not close this dialog untill you stop the search process or it finishes.");
const QString CFindMessageDlg::kToParse = QStringLiteral("TO PARSE");

// The order of these entries fixes the cell indices that the rows use. The third value picks one
// of the three header images set in CreateResultGrid (0 item, 1 importance, 2 attachment), and -1
// means a text-only header.
QList<GridColumn> CFindMessageDlg::ResultColumns()
{
    return {
        {QStringLiteral("Importance"), 20, 1, true},
        {QStringLiteral("Icon"), 20, 0, true},
        {QStringLiteral("Attachment"), 20, 2, true},
        {QStringLiteral("From"), 200, -1, false},
        {QStringLiteral("Subject"), 250, -1, false},
        {QStringLiteral("Received"), 250, -1, false},
        {QStringLiteral("Folder"), 200, -1, false},
        {QStringLiteral("Message Id"), 0, -1, true},
        {QStringLiteral("row position in msg table"), 0, -1, true},
        {QStringLiteral("row position in msg ofset table"), 0, -1, true},
        {QStringLiteral("row position in msg table"), 0, -1, true},
        {QStringLiteral("HTREEITEM"), 0, -1, true},
        {QStringLiteral("PATH"), 0, -1, true},
    };
}

// Exactly one hit takes the singular wording. A stopped search also appends the partial-count
// sentence. For example, found 1, unread 0, not stopped gives "Search finished, 1 message found, 0
// unread."
QString CFindMessageDlg::SummaryText(int found, int unread, bool stopped)
{
    if (stopped) {
        const QString partial =
            QStringLiteral(" The count is partial: not every checked folder was searched to its end.");
        if (found == 0)
            return QStringLiteral("Search stopped, no message(s) found so far.") + partial;
        if (found == 1)
            return QStringLiteral("Search stopped, %1 message found so far, %2 unread.").arg(found).arg(unread) +
                   partial;
        return QStringLiteral("Search stopped, %1 message(s) found so far, %2 unread.").arg(found).arg(unread) +
               partial;
    }
    if (found == 0)
        return QStringLiteral("Search finished, no message(s) found for given criteria.");
    if (found == 1)
        return QStringLiteral("Search finished, %1 message found, %2 unread.").arg(found).arg(unread);
    return QStringLiteral("Search finished, %1 message(s) found, %2 unread.").arg(found).arg(unread);
}

CFindMessageDlg::CFindMessageDlg(CFindHost& host, CReportRequest report, QWidget* parent)
    : QDialog(parent), m_host(host), m_report(std::move(report))
{
    setObjectName(QStringLiteral("CFindMessageDlg"));
    SetControlId(this, ::ControlIds::FindMessage::kDialog);
    setWindowTitle(QStringLiteral("Find Message(s)"));
    setSizeGripEnabled(true);
    // The posted menu message carries the screen x in the unsigned parameter as 32 bits. Casting
    // it back through qint32 restores a negative x on a screen left of the primary one: x -200
    // travels as 4294967096 and returns as -200.
    m_messages.On(WM_SHOW_RESULT_MENU, [this](quintptr x, qintptr y) {
        OnShowResultMenu(QPoint(int(qint32(x)), int(y)));
        return 0;
    });
    OnInitDialog();
    resize(1000, 640);
}

// Closing each surviving window runs its closeEvent before the window is deleted, which a plain
// child deletion would skip.
CFindMessageDlg::~CFindMessageDlg()
{
    CloseFoundWindows();
}

// The order matters here. Stop must exist before it is disabled, and the grid joins the bottom
// layout that CreateSearchControls made. Unparsed roots can only be removed once the mirror
// exists. In a report mode, the search controls then give way to the analysis page.
void CFindMessageDlg::OnInitDialog()
{
    CreateSearchControls();
    m_stop->setEnabled(false);
    CreateResultGrid();
    MirrorFolderTree();
    RemoveUnparsedRoots();
    m_animation->hide();
    if (m_report.mode != ReportModeSearch)
        ShowReportControls();
}

// Places a criteria grid beside a button column: labels and edits in columns 0-1, date boxes and
// pickers in columns 2-3. Below them is a bottom row that starts with the folder tree. That bottom
// row is item 1 of the dialog's layout, which CreateResultGrid depends on.
void CFindMessageDlg::CreateSearchControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* criteria = new QGridLayout;
    // Each label is kept in m_labels so that ShowReportControls can hide it together with its
    // edit.
    const auto addEdit = [this, criteria](int line, const QString& label, int id) {
        auto* caption = new QLabel(label, this);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        caption->setBuddy(edit);
        m_labels.append(caption);
        criteria->addWidget(caption, line, 0);
        criteria->addWidget(edit, line, 1);
        return edit;
    };
    m_from = addEdit(0, QStringLiteral("From :"), kFromId);
    m_to = addEdit(1, QStringLiteral("To :"), kToId);
    m_subject = addEdit(2, QStringLiteral("Subject :"), kSubjectId);
    m_from->setObjectName(QStringLiteral("m_from"));
    m_to->setObjectName(QStringLiteral("m_to"));
    m_subject->setObjectName(QStringLiteral("m_subject"));

    const auto addDate = [this, criteria](int line, const QString& label, int id, int dateId, QCheckBox*& box,
                                          QDateTimeEdit*& date) {
        box = new QCheckBox(label, this);
        SetControlId(box, id);
        // Both pickers start at the current time, and ReadCriteria uses a picker's value only
        // while its check box is ticked.
        date = new QDateTimeEdit(QDateTime::currentDateTime(), this);
        SetControlId(date, dateId);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        criteria->addWidget(box, line, 2);
        criteria->addWidget(date, line, 3);
    };
    addDate(0, QStringLiteral("Received before :"), kBeforeId, kBeforeDateId, m_before, m_beforeDate);
    addDate(1, QStringLiteral("Received after :"), kAfterId, kAfterDateId, m_after, m_afterDate);
    m_before->setObjectName(QStringLiteral("m_before"));
    m_after->setObjectName(QStringLiteral("m_after"));
    m_attachments = new QCheckBox(QStringLiteral("Message has attachments"), this);
    m_attachments->setObjectName(QStringLiteral("m_attachments"));
    SetControlId(m_attachments, kAttachmentsId);
    m_flagged = new QCheckBox(QStringLiteral("Message is flagged"), this);
    m_flagged->setObjectName(QStringLiteral("m_flagged"));
    SetControlId(m_flagged, kFlaggedId);
    criteria->addWidget(m_attachments, 2, 2);
    criteria->addWidget(m_flagged, 2, 3);
    criteria->setColumnStretch(1, 1);
    top->addLayout(criteria, 1);

    auto* buttons = new QVBoxLayout;
    m_findNow = MakeButton(QStringLiteral("Find Now"), kFindNowId, this);
    m_stop = MakeButton(QStringLiteral("Stop"), kStopId, this);
    m_newSearch = MakeButton(QStringLiteral("New Search"), kNewSearchId, this);
    m_findNow->setObjectName(QStringLiteral("m_findNow"));
    m_stop->setObjectName(QStringLiteral("m_stop"));
    m_newSearch->setObjectName(QStringLiteral("m_newSearch"));
    connect(m_findNow, &QPushButton::clicked, this, &CFindMessageDlg::OnFindNow);
    connect(m_stop, &QPushButton::clicked, this, &CFindMessageDlg::OnStop);
    connect(m_newSearch, &QPushButton::clicked, this, &CFindMessageDlg::OnNewSearch);
    m_animation = new CBusyAnimation(this);
    SetControlId(m_animation, kAnimationId);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_findNow, m_stop, m_newSearch, m_animation})
        buttons->addWidget(widget);
    buttons->addStretch();
    top->addLayout(buttons);
    layout->addLayout(top);

    auto* bottom = new QHBoxLayout;
    auto* lookIn = new QGroupBox(QStringLiteral("Look in"), this);
    auto* lookInLayout = new QVBoxLayout(lookIn);
    m_tree = new QTreeWidget(lookIn);
    m_tree->setObjectName(QStringLiteral("m_tree"));
    SetControlId(m_tree, kTreeId);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 16));
    // Long archive paths and deep folders scroll instead of being cut off.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lookInLayout->addWidget(m_tree);
    lookIn->setFixedWidth(240);
    bottom->addWidget(lookIn);
    // The analysis group waits hidden in the bottom row until ShowReportControls fills it.
    m_analyseGroup = new QGroupBox(this);
    SetControlId(m_analyseGroup, kAnalyseGroupId);
    m_analyseGroup->hide();
    bottom->addWidget(m_analyseGroup, 1);
    layout->addLayout(bottom, 1);
    // Only column 0 carries a check box. The change handler returns early while m_bPropagating is
    // set, so checks set by code do not cascade again.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            OnMirrorItemChanged(item);
    });
}

void CFindMessageDlg::CreateResultGrid()
{
    m_grid = new CItemReportCtrl(ResultColumns(), this);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    SetControlId(m_grid, kResultGridId);
    m_grid->setFrameShape(QFrame::StyledPanel);
    // Header images: item, importance, attachment.
    m_grid->Model()->SetHeaderImages({CResourceIcons::ItemType(kItemTypeOther),
                                      CResourceIcons::ItemType(kItemTypeHighPriority),
                                      CResourceIcons::ItemType(kItemTypeWithAttachment)});
    // Row images are indexed by item type, so a cell's image number equals its item type;
    // ShowFoundMessage reads it back that way.
    for (int type = 0; type < kItemTypeCount; ++type)
        m_rowImages.append(CResourceIcons::ItemType(type));
    m_grid->Model()->SetRowImages(m_rowImages);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is requested only for a click on a valid cell while a row is current. It is posted
    // rather than shown here, so it opens later, when event() dispatches the message.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (m_grid->indexAt(point).isValid() && m_grid->GetCurRow() != nullptr) {
            const QPoint screen = m_grid->viewport()->mapToGlobal(point);
            PostWindowMessage(this, WM_SHOW_RESULT_MENU, quintptr(quint32(screen.x())), screen.y());
        }
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { OpenFoundMessage(); });
    // The grid goes to the right end of the bottom row, after the tree and the hidden analysis
    // group.
    if (auto* bottom = qobject_cast<QBoxLayout*>(layout()->itemAt(1)->layout()))
        bottom->addWidget(m_grid, 1);
}

// Copies each main tree item, with its text, icon and font, as a checkable item that starts
// unchecked. Each source/mirror pair is appended at the same index of both lists. m_bPropagating
// stays set for the whole copy, so setting the initial check states fires no propagation.
void CFindMessageDlg::MirrorFolderTree()
{
    m_bPropagating = true;
    m_tree->clear();
    m_sourceItems.clear();
    m_mirrorItems.clear();
    const CFolderTreeCtrl* main = m_host.FolderTree();
    const TreeItem firstRoot = main != nullptr ? main->FirstChild(0) : 0;
    // With no main tree, no first root, or a first root without text, the mirror stays empty and
    // nothing can be searched.
    if (firstRoot == 0 || main->ItemText(firstRoot).isEmpty()) {
        m_bPropagating = false;
        return;
    }
    const auto copy = [this, main](TreeItem source, QTreeWidgetItem* parent) {
        auto* mirror = new QTreeWidgetItem({main->ItemText(source)});
        if (const QTreeWidgetItem* original = main->ItemOf(source)) {
            mirror->setIcon(0, original->icon(0));
            mirror->setFont(0, original->font(0));
        }
        mirror->setFlags(mirror->flags() | Qt::ItemIsUserCheckable);
        mirror->setCheckState(0, Qt::Unchecked);
        if (parent != nullptr) {
            parent->addChild(mirror);
            // Every parent is expanded, so the copy shows fully opened.
            parent->setExpanded(true);
        } else {
            m_tree->addTopLevelItem(mirror);
        }
        m_sourceItems.append(source);
        m_mirrorItems.append(mirror);
        return mirror;
    };
    // Pre-order without recursion: archives may nest folders very deep.
    std::vector<std::pair<TreeItem, QTreeWidgetItem*>> pending;
    for (TreeItem root = main->FirstChild(0); root != 0; root = main->NextSibling(root))
        pending.emplace_back(root, nullptr);
    // The roots are reversed so that the first root is popped first, and children are pushed in
    // reverse for the same reason. For roots A and B, pending is [B, A]; A is popped, its children
    // c1 and c2 are pushed as c2, c1, and c1 comes next. This keeps the main tree's order.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const auto [source, parent] = pending.back();
        pending.pop_back();
        QTreeWidgetItem* mirror = copy(source, parent);
        std::vector<TreeItem> children;
        for (TreeItem child = main->FirstChild(source); child != 0; child = main->NextSibling(child))
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, mirror);
    }
    m_bPropagating = false;
}

// A root whose first child reads kToParse stands for an archive whose folders are not read yet. It
// is dropped with its whole subtree. The roots are visited from last to first, so deleting one
// does not shift the indices still to visit.
void CFindMessageDlg::RemoveUnparsedRoots()
{
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* root = m_tree->topLevelItem(i);
        if (root->childCount() == 0 || root->child(0)->text(0) != kToParse)
            continue;
        // The root goes with everything below it.
        std::vector<QTreeWidgetItem*> subtree{root};
        for (std::size_t at = 0; at < subtree.size(); ++at) {
            for (int child = 0; child < subtree[at]->childCount(); ++child)
                subtree.push_back(subtree[at]->child(child));
        }
        // Each dropped item's pair is removed at the same index from both lists before the delete,
        // so the lists stay parallel and never hold a freed pointer.
        for (QTreeWidgetItem* item : subtree) {
            const qsizetype at = m_mirrorItems.indexOf(item);
            if (at >= 0) {
                m_mirrorItems.removeAt(at);
                m_sourceItems.removeAt(at);
            }
        }
        delete root;
    }
}

// Hides every search control, label and the result grid, then fills the analysis group with a
// CAnalysePage built on this dialog.
void CFindMessageDlg::ShowReportControls()
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_from, m_to, m_subject, m_attachments, m_flagged, m_before, m_after,
                                         m_beforeDate, m_afterDate, m_findNow, m_stop, m_newSearch})
        widget->hide();
    for (QLabel* label : std::as_const(m_labels))
        label->hide();
    auto* groupLayout = new QVBoxLayout(m_analyseGroup);
    m_pAnalysePage = new CAnalysePage(*this, m_analyseGroup);
    groupLayout->addWidget(m_pAnalysePage);
    m_analyseGroup->show();
    m_grid->hide();
}

// A linear lookup through the parallel lists. An item without a pair, such as one removed by
// RemoveUnparsedRoots, gives 0.
TreeItem CFindMessageDlg::SourceOf(const QTreeWidgetItem* mirror) const
{
    const qsizetype at = m_mirrorItems.indexOf(const_cast<QTreeWidgetItem*>(mirror));
    return at >= 0 && at < m_sourceItems.size() ? m_sourceItems.at(at) : 0;
}

// A source without a mirror, or 0, gives null.
QTreeWidgetItem* CFindMessageDlg::MirrorOf(TreeItem source) const
{
    const qsizetype at = m_sourceItems.indexOf(source);
    return at >= 0 && at < m_mirrorItems.size() ? m_mirrorItems.at(at) : nullptr;
}

// A guarded pointer turns null once its window is deleted elsewhere, so only live windows are
// returned.
QList<CFoundMessageWnd*> CFindMessageDlg::FoundWindows() const
{
    QList<CFoundMessageWnd*> windows;
    for (const QPointer<CFoundMessageWnd>& window : m_foundWindows) {
        if (window != nullptr)
            windows.append(window.data());
    }
    return windows;
}

// A check box toggled by the user sets every folder below to the same state.
void CFindMessageDlg::OnMirrorItemChanged(QTreeWidgetItem* item)
{
    // Without this guard, each setCheckState below would re-enter through itemChanged once per
    // descendant. Parents are never updated to match.
    if (m_bPropagating)
        return;
    m_bPropagating = true;
    SetDescendantsChecked(item, item->checkState(0));
    m_bPropagating = false;
}

// An iterative depth-first walk that leaves the item itself untouched and sets every item below
// it.
void CFindMessageDlg::SetDescendantsChecked(QTreeWidgetItem* item, Qt::CheckState state)
{
    std::vector<QTreeWidgetItem*> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->childCount(); ++i) {
            current->child(i)->setCheckState(0, state);
            pending.push_back(current->child(i));
        }
    }
}

// Checked mirrors are collected in mirror order. A report mode needs only some folder checked, and
// its criteria carry nothing but the mode. A search also clears the grid and disables Find Now and
// New Search for the walk. m_bSearching stays 1 for the whole call unless OnStop clears it first,
// and MayClose refuses to close while it is set.
void CFindMessageDlg::OnFindNow()
{
    m_checkedItems.clear();
    for (QTreeWidgetItem* mirror : std::as_const(m_mirrorItems)) {
        if (mirror->checkState(0) == Qt::Checked)
            m_checkedItems.append(mirror);
    }
    if (m_report.mode != ReportModeSearch) {
        if (m_checkedItems.isEmpty()) {
            CMessageBox::Show(this, kNothingCheckedForAnalysis);
            return;
        }
        m_criteria.Reset();
        m_criteria.m_nMode = m_report.mode;
        m_bSearching = 1;
        SearchCheckedFolders();
        m_bSearching = 0;
        return;
    }
    m_criteria.Reset();
    if (!ReadCriteria())
        return;
    m_criteria.m_nMode = ReportModeSearch;
    m_grid->RemoveAll();
    m_findNow->setEnabled(false);
    m_newSearch->setEnabled(false);
    m_bSearching = 1;
    SearchCheckedFolders();
    m_bSearching = 0;
    m_findNow->setEnabled(true);
    m_newSearch->setEnabled(true);
}

// Text criteria are upper-cased before they are stored. Nothing checked is reported first. After
// that, at least one text or one ticked box is needed: only "Message is flagged" ticked passes. A
// date is copied only while its box is ticked; otherwise the criteria keep what Reset left.
bool CFindMessageDlg::ReadCriteria()
{
    const QString from = m_from->text().toUpper();
    const QString to = m_to->text().toUpper();
    const QString subject = m_subject->text().toUpper();
    if (m_checkedItems.isEmpty()) {
        CMessageBox::Show(this, kNothingChecked);
        return false;
    }
    const bool anyBox =
        m_attachments->isChecked() || m_flagged->isChecked() || m_before->isChecked() || m_after->isChecked();
    if (from.isEmpty() && to.isEmpty() && subject.isEmpty() && !anyBox) {
        CMessageBox::Show(this, kNoCriteria);
        return false;
    }
    m_criteria.m_strFrom = from;
    m_criteria.m_strTo = to;
    m_criteria.m_strSubject = subject;
    m_criteria.m_bAttachments = m_attachments->isChecked() ? 1 : 0;
    m_criteria.m_bFlagged = m_flagged->isChecked() ? 1 : 0;
    m_criteria.m_bUseBefore = m_before->isChecked() ? 1 : 0;
    if (m_criteria.m_bUseBefore)
        m_criteria.m_dtBefore = m_beforeDate->dateTime();
    m_criteria.m_bUseAfter = m_after->isChecked() ? 1 : 0;
    if (m_criteria.m_bUseAfter)
        m_criteria.m_dtAfter = m_afterDate->dateTime();
    return true;
}

// Resets the found and unread counts of every open engine and clears the host's stop flag. Each
// checked folder then goes, with its name set in the criteria, to the engine that owns its source
// item, which lists matches into this dialog's grid model. Progress is emitted from (0, total) up
// to (total, total).
void CFindMessageDlg::SearchCheckedFolders()
{
    m_animation->show();
    m_animation->Play();
    m_host.ClearStop();
    m_stop->setEnabled(true);
    const QList<COlmEngine*> engines = m_host.OpenEngines();
    for (COlmEngine* engine : engines) {
        engine->m_nFound = 0;
        engine->m_nUnread = 0;
    }
    const CFolderTreeCtrl* main = m_host.FolderTree();
    // Stop clears the searching flag at once; the walk ends only at the engine's next step.
    m_bWalking = true;
    // By index and through pointers that are checked: the pump runs other handlers meanwhile.
    const QList<QTreeWidgetItem*> checked = m_checkedItems;
    const int total = int(checked.size());
    Q_EMIT FoldersSearched(0, total);
    for (int done = 0; done < total; ++done) {
        const TreeItem source = SourceOf(checked.at(done));
        COlmEngine* engine = m_host.EngineOfTreeItem(source);
        // A folder that no open archive owns is skipped but still counted in the progress.
        if (engine == nullptr) {
            qCDebug(lcFind) << "folder" << source << "skipped: no open archive lists it";
        } else {
            m_criteria.m_strFolder = main->ItemText(source);
            engine->ListFolderItems(source, m_grid->Model(), true, &m_criteria);
        }
        Q_EMIT FoldersSearched(done + 1, total);
    }
    m_bWalking = false;
    // The stop flag is read after the loop, so a stop pressed during the last folder still marks
    // the summary as partial.
    const bool stopped = m_host.IsStopRequested();
    m_grid->Model()->ShowPendingRows();
    // The engines keep no pointer to this dialog's grid.
    CGridTarget* listGrid = m_host.ListGrid();
    int found = 0;
    int unread = 0;
    // OpenEngines is asked again here. Each engine is pointed back at the main window's grid, and
    // the counts from all engines are summed for the summary.
    for (COlmEngine* engine : m_host.OpenEngines()) {
        engine->m_pListGrid = listGrid;
        found += engine->m_nFound;
        unread += engine->m_nUnread;
    }
    m_animation->Stop();
    m_animation->hide();
    m_stop->setEnabled(false);
    // The summary of a search that ran, to its end or to a stop, is news, not a warning.
    CMessageBox::Show(this, SummaryText(found, unread, stopped), CMessageBox::Buttons::Ok,
                      CMessageBox::Icon::Information);
}

// Clears the texts, the attachment and date boxes, and the result rows; the picked date values
// stay as they were.
void CFindMessageDlg::OnNewSearch()
{
    m_subject->clear();
    m_to->clear();
    m_from->clear();
    m_attachments->setChecked(false);
    m_after->setChecked(false);
    m_before->setChecked(false);
    m_grid->RemoveAll();
}

// Clearing m_bSearching at once lets MayClose allow closing before the walk has ended.
// OpenFoundMessage is still held off by m_bWalking until the walk does end.
void CFindMessageDlg::OnStop()
{
    m_bSearching = 0;
    m_host.RequestStop();
}

// Each command is added disabled and carries its id as data. A 150-pixel-wide menu asked for at x
// 800 opens at x 650.
void CFindMessageDlg::OnShowResultMenu(const QPoint& screenPoint)
{
    QMenu menu(QStringLiteral("Save Options"), this);
    for (const ResultMenuCommand& command : kResultMenu) {
        QAction* action = menu.addAction(QString::fromLatin1(command.text));
        action->setData(command.id);
        action->setEnabled(false);
    }
    // Right-aligned at the point.
    menu.exec(screenPoint - QPoint(menu.sizeHint().width(), 0));
}

// The window is tracked through a guarded pointer, so it drops out of FoundWindows once it is
// deleted. The archive path from the hidden cell is stored first, because ShowFoundMessage
// redirects the preview by that path.
CFoundMessageWnd* CFindMessageDlg::OpenFoundMessage()
{
    // Opening an item while a search walks the archive would reset the reader it walks with,
    // also while a stopped walk still unwinds.
    const CGridRow* row = m_grid->GetCurRow();
    if (row == nullptr || m_bSearching != 0 || m_bWalking)
        return nullptr;
    auto* window = new CFoundMessageWnd(this);
    window->m_strArchivePath = CellText(*row, kCellArchivePath);
    m_foundWindows.append(window);
    ShowFoundMessage(*window, *row);
    window->show();
    return window;
}

// Points the host's preview at the window's view for one item, then hands the host the saved view
// back. The record is built from the row's hidden values, and tabs in the sender and subject
// become spaces. The item type is the icon cell's image, or kItemTypeOther when the row has no
// icon cell.
void CFindMessageDlg::ShowFoundMessage(CFoundMessageWnd& window, const CGridRow& row)
{
    CQuensoMailPreviewView* view = window.View();
    // A window without a view gets no redirect and shows nothing.
    if (view == nullptr)
        return;
    CQuensoMailPreviewView* saved = nullptr;
    m_host.RedirectPreview(1, view, &saved, window.m_strArchivePath);
    PreviewItemRecord record;
    record.m_offset = CellValue(row, kCellOffset);
    record.m_folderKey = CellValue(row, kCellFolderKey);
    record.m_spare = CellValue(row, kCellSpare);
    const QString sender = CellText(row, kCellFrom).replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString subject = CellText(row, kCellSubject).replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QString date = CellText(row, kCellMessageId);
    const CGridCell* icon = row.GetItem(kCellIcon);
    const int itemType = icon != nullptr ? icon->Image() : kItemTypeOther;
    window.setWindowTitle(ShownText(subject));
    window.setWindowIcon(m_rowImages.value(kItemTypeReadMail));
    m_host.ShowPreviewHeader(sender, subject, itemType, date, QString());
    // A failing preview is logged and swallowed, so the restore below runs on both paths and the
    // main window keeps its own view.
    try {
        m_host.PreviewItem(itemType, record);
    } catch (...) {
        qCWarning(lcFind) << "the preview of a found message failed, its window shows the header only: item type"
                          << itemType << "at" << record.m_offset << "in" << window.m_strArchivePath;
    }
    m_host.RedirectPreview(0, saved, nullptr, window.m_strArchivePath);
}

// Windows that are already gone are skipped. close runs each window's closeEvent, which deletes
// its view, and the window is deleted after that. Clearing the list makes the destructor's later
// call do nothing.
void CFindMessageDlg::CloseFoundWindows()
{
    for (const QPointer<CFoundMessageWnd>& window : std::as_const(m_foundWindows)) {
        if (window != nullptr) {
            window->close();
            delete window.data();
        }
    }
    m_foundWindows.clear();
}

// Closing is refused only while m_bSearching is set; a stopped search that is still walking may
// close.
bool CFindMessageDlg::MayClose()
{
    if (m_bSearching == 0)
        return true;
    CMessageBox::Show(this, kCloseRefused);
    return false;
}

// Posted window messages, such as the result menu, are dispatched here before normal event
// handling.
bool CFindMessageDlg::event(QEvent* event)
{
    if (m_messages.Dispatch(event))
        return true;
    return QDialog::event(event);
}

// Enter and Escape neither close the dialog nor press a button.
void CFindMessageDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// A refused close leaves the found windows open. An allowed close shuts them before the dialog
// itself closes.
void CFindMessageDlg::closeEvent(QCloseEvent* event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    CloseFoundWindows();
    QDialog::closeEvent(event);
}
