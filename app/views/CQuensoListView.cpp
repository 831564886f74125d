/*
 * Builds the upper right pane at construction: a report grid with a filter bar, a hidden card view
 * for contacts, a planner that takes the right half when shown, a busy animation, a caption and a
 * strip of seven toolbar commands. The owner drives a listing through SetFolder, SetListing,
 * UpdateCount and AddPlannerEvents. UpdateCommands keeps the commands' enabled states in step with
 * m_nRowCount, m_bListing and m_bShowPlanner. A new current row or an activated card becomes a
 * preview request to the frame target, guarded against repeats by m_pLastRow and against the
 * view's destruction during the synchronous send by a QPointer.
 */
#include "CQuensoListView.h"

#include "CBusyAnimation.h"
#include "CCalendarEventRecord.h"
#include "CContactCardView.h"
#include "CIconStatic.h"
#include "CItemReportCtrl.h"
#include "CListReportWriter.h"
#include "CListViewFrameLink.h"
#include "CMainFrame.h"
#include "COlmEngine.h"
#include "CPlannerCtrl.h"
#include "CResourceIcons.h"
#include "CShell.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "FolderIconKind.h"
#include "ItemGridRow.h"
#include "ItemType.h"
#include "PreviewItemRecord.h"
#include "ShownText.h"
#include "WindowMessages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

Q_LOGGING_CATEGORY(lcListView, "olm.app.listview", QtWarningMsg)

const QString kFilterPrompt = QStringLiteral("<FILTER>");

QString CellText(const CGridRow& row, int cell)
{
    // A missing cell reads as empty text.
    const CGridCell* item = row.GetItem(cell);
    return item != nullptr ? item->Text() : QString();
}

quint64 CellHiddenValue(const CGridRow& row, int cell)
{
    // A missing cell and a cell without a hidden value both read as 0.
    const CGridCell* item = row.GetItem(cell);
    return item != nullptr ? item->HiddenValue().value_or(0) : 0;
}

PreviewItemRecord RecordOfRow(const CGridRow& row)
{
    // The row's hidden offset, folder key and spare values, in that order, are what the frame is
    // given to load the row's item.
    return {CellHiddenValue(row, kCellOffset), CellHiddenValue(row, kCellFolderKey), CellHiddenValue(row, kCellSpare)};
}

// A toolbar picture: a calendar page with a short label.
QIcon CalendarPageIcon(const QString& label)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(74, 106, 150));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(200, 70, 60));
    QFont font = painter.font();
    // Two-character labels such as "31" get a 7-pixel font so they fit in the 14-pixel box; single
    // digits get 8.
    font.setPixelSize(label.size() > 1 ? 7 : 8);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(1, 6, 14, 9), Qt::AlignCenter, label);
    return QIcon(pixmap);
}

} // namespace

const QString CQuensoListView::kPropertiesText = QStringLiteral("Properties");
const QString CQuensoListView::kStoppedText = QStringLiteral(" - stopped, the list is not complete");

QList<GridColumn> CQuensoListView::ListColumns()
{
    return {
        {QStringLiteral("Importance"), 20, 1, true},
        {QStringLiteral("Icon"), 20, 0, true},
        {QStringLiteral("Attachment"), 20, 2, true},
        {QStringLiteral("From"), 150, -1, false},
        {QStringLiteral("Subject"), 200, -1, false},
        {QStringLiteral("Message Id"), 0, -1, true},
        {QStringLiteral("row position in msg table"), 0, -1, true},
        {QStringLiteral("Date/Time"), 200, -1, false},
        {QStringLiteral("Lost/Deleted"), 0, -1, true},
        {QStringLiteral("row position in msg ofset table"), 0, -1, true},
        {QStringLiteral("row position in msg table"), 0, -1, true},
        {QStringLiteral("Folder name"), 0, -1, true},
    };
}

CQuensoListView::CQuensoListView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
    OnCreate();
}

CQuensoListView::~CQuensoListView() = default;

int CQuensoListView::OnCreate()
{
    // Order matters: UpdateCommands looks up each command in m_commands, so CreateToolBar must run
    // before it, and OnSize positions every child, so it comes last.
    CreateGrid();

    m_wndCaption = new CIconStatic(this);
    m_wndCaption->setObjectName(QStringLiteral("m_wndCaption"));
    SetControlId(m_wndCaption, kCaptionId);
    m_wndCaption->m_crBack = QColor(205, 205, 205);
    m_wndCaption->m_crText = Qt::black;

    m_animation = new CBusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("m_animation"));
    SetControlId(m_animation, kAnimationId);
    m_animation->hide();

    m_planner = new CPlannerCtrl(this);
    m_planner->setObjectName(QStringLiteral("m_planner"));
    SetControlId(m_planner, kPlannerId);
    m_planner->SetType(CPlannerCtrl::kModeWeek);

    CreateToolBar();

    m_cardGrid = new CContactCardView(this);
    m_cardGrid->setObjectName(QStringLiteral("m_cardGrid"));
    SetControlId(m_cardGrid, kCardGridId);
    m_cardGrid->setGeometry(0, 0, 200, 200);
    m_cardGrid->hide();
    connect(m_cardGrid, &CContactCardView::CardActivated, this, &CQuensoListView::OnCardActivated);

    // The filter bar searches only the From, Subject and Date/Time cells.
    m_grid->EnableFilterBar(kFilterPrompt, {kCellFrom, kCellSubject, kCellDateTime});
    UpdateCommands();
    OnSize();
    return 0;
}

void CQuensoListView::CreateGrid()
{
    m_grid = new CItemReportCtrl(ListColumns(), this);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    SetControlId(m_grid, kGridId);
    // Header images: item, importance, attachment, flag.
    m_headerImages = {CResourceIcons::ItemType(kItemTypeOther), CResourceIcons::ItemType(kItemTypeHighPriority),
                      CResourceIcons::ItemType(kItemTypeWithAttachment), CResourceIcons::ItemType(kItemTypeFlagged)};
    // Row images are indexed by item type, which lets OnRowChanged read an icon cell's image index
    // back as the item type.
    for (int type = 0; type < kItemTypeCount; ++type)
        m_rowImages.append(CResourceIcons::ItemType(type));
    m_grid->Model()->SetHeaderImages(m_headerImages);
    m_grid->Model()->SetRowImages(m_rowImages);
    // A row freed by a new listing must not pass for the row previewed last.
    connect(m_grid->Model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_pLastRow = nullptr; });
    connect(m_grid, &CItemReportCtrl::RowChanged, this, [this](CGridRow* row) {
        // A null current row, as after the grid is cleared, asks for no preview.
        if (row != nullptr)
            OnRowChanged();
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &CQuensoListView::OnGridContextMenu);
    connect(m_grid, &CItemReportCtrl::FilterApplied, this, &CQuensoListView::ShowCount);
}

QAction* CQuensoListView::AddCommand(int id, const QString& text, const QIcon& icon)
{
    auto* action = new QAction(icon, text, this);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    // The tooltip repeats the status-bar text; the texts that end in a blank also start with one.
    action->setStatusTip(text);
    action->setToolTip(text.endsWith(QLatin1Char(' ')) ? QLatin1Char(' ') + text : text);
    // Seven flat buttons share the 170-pixel strip left of the caption.
    auto* button = new QToolButton(m_toolBar);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    // Seven buttons of 23 pixels take 161 of the strip's 170 pixels.
    button->setFixedSize(kToolButtonWidth, kCaptionHeight);
    m_toolBar->layout()->addWidget(button);
    m_commands.insert(id, action);
    return action;
}

void CQuensoListView::CreateToolBar()
{
    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("m_toolBar"));
    SetControlId(m_toolBar, kToolBarId);
    auto* layout = new QHBoxLayout(m_toolBar);
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);

    QStyle* style = this->style();
    connect(AddCommand(kSaveListAsHtml, QStringLiteral("Save list information to HTML file"),
                       style->standardIcon(QStyle::SP_DialogSaveButton)),
            &QAction::triggered, this, &CQuensoListView::OnSaveListAsHtml);
    connect(AddCommand(kStop, QStringLiteral("Stop current process "), style->standardIcon(QStyle::SP_BrowserStop)),
            &QAction::triggered, this, &CQuensoListView::OnStop);
    connect(AddCommand(kShowHideCalendar, QStringLiteral("Show/hide Calendar view"), CResourceIcons::FolderKind(1)),
            &QAction::triggered, this, &CQuensoListView::OnShowHideCalendar);
    const struct
    {
        int id;
        const char* text;
        const char* label;
        int mode;
    } modes[] = {
        {kPlannerDay, "Show one day", "1", CPlannerCtrl::kModeDay},
        {kPlannerWorkWeek, "Show working days", "5", CPlannerCtrl::kModeWorkWeek},
        {kPlannerWeek, "Show week days ", "7", CPlannerCtrl::kModeWeek},
        {kPlannerMonth, "Show month days ", "31", CPlannerCtrl::kModeMonth},
    };
    for (const auto& mode : modes) {
        QAction* action =
            AddCommand(mode.id, QString::fromLatin1(mode.text), CalendarPageIcon(QString::fromLatin1(mode.label)));
        // The mode value is copied into the lambda, so each button keeps its own mode after the
        // loop ends.
        connect(action, &QAction::triggered, this, [this, value = mode.mode] { OnPlannerMode(value); });
    }
    // The stretch keeps the buttons packed at the left of the strip.
    static_cast<QHBoxLayout*>(m_toolBar->layout())->addStretch();
}

void CQuensoListView::UpdateCommands()
{
    // Saving needs rows, Stop needs a listing in progress, and the four planner modes need the
    // planner shown; only the calendar toggle is always enabled.
    m_commands.value(kSaveListAsHtml)->setEnabled(m_nRowCount != 0);
    m_commands.value(kStop)->setEnabled(m_bListing == 1);
    m_commands.value(kShowHideCalendar)->setEnabled(true);
    for (int id = kPlannerDay; id <= kPlannerMonth; ++id)
        m_commands.value(id)->setEnabled(m_bShowPlanner == 1);
    m_toolBar->update();
}

void CQuensoListView::resizeEvent(QResizeEvent* /*event*/)
{
    OnSize();
}

void CQuensoListView::OnSize()
{
    m_toolBar->setGeometry(0, -1, kToolBarWidth, kCaptionHeight + 1);
    int captionLeft = kCaptionLeft;
    // While listing, the animation sits at x = 330 and the caption moves right by its 19 pixels to
    // x = 349; otherwise the animation is hidden with zero size and the caption starts at 330.
    if (m_bListing) {
        m_animation->setGeometry(kCaptionLeft, 0, kAnimationSize, kAnimationSize);
        m_animation->show();
        captionLeft += kAnimationSize;
    } else {
        m_animation->setGeometry(kCaptionLeft, 0, 0, 0);
        m_animation->hide();
    }
    // The caption fills the rest of the width, clamped at 0 for a view narrower than its left
    // edge.
    m_wndCaption->setGeometry(captionLeft, 0, qMax(0, width() - captionLeft), kCaptionHeight);
    LayoutGridAndPlanner(true);
}

void CQuensoListView::LayoutGridAndPlanner(bool moveCards)
{
    const int top = kCaptionHeight;
    const int height = qMax(0, this->height() - top);
    // With the planner shown, the grid takes the left half rounded down: a width of 801 gives the
    // grid 400 pixels and the planner 401.
    const int gridWidth = m_bShowPlanner ? width() / 2 : width();
    m_grid->setGeometry(0, top, gridWidth, height);
    // The card view follows the grid only on a resize; SetFolder and the calendar toggle leave it
    // where it is.
    if (moveCards)
        m_cardGrid->setGeometry(0, top, gridWidth, height);
    if (m_bShowPlanner) {
        m_planner->setGeometry(gridWidth, top, width() - gridWidth, height);
        m_planner->show();
    } else {
        m_planner->setGeometry(gridWidth, top, 0, 0);
        m_planner->hide();
    }
}

void CQuensoListView::SetFolder(const QString& text, const QIcon& icon, unsigned char showPlanner, int kind,
                                bool showCards)
{
    m_wndCaption->SetText(text);
    m_wndCaption->SetIcon(icon);
    m_wndCaption->update();
    m_strFolderCaption = text;
    m_bStopped = false;
    // The caller's planner choice replaces any toggle made since the last folder.
    m_bShowPlanner = showPlanner;
    LayoutGridAndPlanner(false);
    // The count stays zero until UpdateCount reads it from the model after the listing.
    m_nRowCount = 0;
    // Either the address-book icon kind or the caller's flag swaps the grid for the card view.
    const bool cards = kind == kIconAddressBook || showCards;
    m_grid->setVisible(!cards);
    m_cardGrid->setVisible(cards);
    UpdateCommands();
}

int CQuensoListView::UpdateCount(const QIcon& icon, bool stopped)
{
    CItemGridModel* model = m_grid->Model();
    // Rows added during the listing are made visible in both the grid and the card view before the
    // count is read.
    model->ShowPendingRows();
    m_cardGrid->Model()->ShowPendingRows();
    m_grid->update();
    m_wndCaption->SetIcon(icon);
    m_nRowCount = model->GetRowCount();
    m_bStopped = stopped;
    ShowCount();
    UpdateCommands();
    return m_nRowCount;
}

// The folder and its count of rows (of cards when there are no rows); while a filter hides
// rows, how many it shows of how many.
void CQuensoListView::ShowCount()
{
    QString caption = m_strFolderCaption;
    // When the grid is empty the card count stands in, and as cards are not filtered, shown then
    // equals count. For example, folder Inbox with 120 rows, of which a filter shows 15, reads
    // "Inbox ( 15 of 120 )", and without a filter "Inbox ( 120 )"; with nothing to count, only the
    // name shows.
    const int count = m_nRowCount != 0 ? m_nRowCount : m_cardGrid->CardCount();
    const int shown = m_nRowCount != 0 ? m_grid->FilteredRowCount() : count;
    if (count != 0 && shown != count)
        caption += QStringLiteral(" ( %1 of %2 )").arg(shown).arg(count);
    else if (count != 0)
        caption += QStringLiteral(" ( %1 )").arg(count);
    // The stopped note follows the count, or the bare name when there is nothing to count.
    if (m_bStopped)
        caption += kStoppedText;
    m_wndCaption->SetText(caption);
    m_wndCaption->update();
}

CItemGridModel* CQuensoListView::Grid() const
{
    return m_grid->Model();
}

CContactCardGrid* CQuensoListView::CardGrid()
{
    return m_cardGrid->CardGrid();
}

void CQuensoListView::SetListing(unsigned char listing)
{
    m_bListing = listing;
    // Any nonzero value plays the animation and widens the layout, but UpdateCommands enables Stop
    // only when the value is exactly 1.
    if (listing)
        m_animation->Play();
    else
        m_animation->Stop();
    // OnSize reads m_bListing, so this relayout shows or hides the animation and moves the
    // caption.
    OnSize();
    UpdateCommands();
}

void CQuensoListView::ClearListing()
{
    m_grid->RemoveAll();
    m_cardGrid->RemoveAllCards();
    m_planner->RemoveAllAppointments();
    // Resetting m_pLastRow lets the first row of the next listing be previewed even if it has a
    // freed row's address.
    m_pLastRow = nullptr;
}

void CQuensoListView::AddPlannerEvents(const QList<CCalendarEventRecord>& events)
{
    // latest ends as the latest valid start date; events with an unreadable start are skipped
    // entirely.
    QDate latest;
    for (const CCalendarEventRecord& event : events) {
        // Event times are read as UTC and shown in local time.
        const QDateTime start = COlmEngine::ParseOlmDateTime(event.StartTime, Qt::UTC).toLocalTime();
        if (!start.isValid())
            continue;
        // For example, an event starting on 8 July 2011 whose end falls in 2013, or whose end is
        // unreadable, is drawn on 8 July 2011 only.
        QDateTime end = COlmEngine::ParseOlmDateTime(event.EndTime, Qt::UTC).toLocalTime();
        // Open-ended events carry a far-off end date; they are shown on their first day.
        if (!end.isValid() || end.date() > start.date().addYears(1))
            end = start;
        // The planner draws each title in its day cells on every paint.
        m_planner->AddAppointment({start, end, ShownText(event.Summary)});
        if (!latest.isValid() || start.date() > latest)
            latest = start.date();
    }
    // With no valid event, the planner keeps its date.
    if (latest.isValid())
        m_planner->SetDate(latest);
}

QObject* CQuensoListView::FrameTarget() const
{
    // The QPointer reads null once a set target is destroyed, so requests then fall back to the
    // main window.
    if (m_pFrameTarget)
        return m_pFrameTarget;
    return g_pMainFrame;
}

CListViewFrameLink* CQuensoListView::FrameLink() const
{
    // Null when the target is not a frame link; callers then skip the header and properties calls
    // but still send their messages.
    return dynamic_cast<CListViewFrameLink*>(FrameTarget());
}

void CQuensoListView::OnRowChanged()
{
    // Checked at the end, since the synchronous send may destroy this view.
    const QPointer<CQuensoListView> alive(this);
    const CGridRow* row = m_grid->GetCurRow();
    // The same row again, as on a repeated RowChanged, is not previewed twice; PreviewCurrentRow
    // clears m_pLastRow to force a preview.
    if (row != nullptr && row != m_pLastRow) {
        m_pLastRow = row;
        // Tabs in the sender and subject become spaces before they reach the preview header.
        const QString from = CellText(*row, kCellFrom).replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QString subject = CellText(*row, kCellSubject).replace(QLatin1Char('\t'), QLatin1Char(' '));
        const CGridCell* icon = row->GetItem(kCellIcon);
        // An icon cell without an image (a negative index), or no icon cell at all, counts as
        // kItemTypeOther.
        const int itemType = icon != nullptr && icon->Image() >= 0 ? icon->Image() : kItemTypeOther;
        const QString date = CellText(*row, kCellDateTime);
        // The planner moves before the preview is requested, so it follows appointments even when
        // the preview fails.
        FollowInPlanner(itemType, date);
        // The record lives on this stack for the length of the synchronous send.
        const PreviewItemRecord record = RecordOfRow(*row);
        if (CListViewFrameLink* link = FrameLink())
            link->ShowPreviewHeader(from, subject, itemType, date, CellText(*row, kCellMessageId));
        // An exception from the preview is logged with the item type and offset and goes no
        // further; the header shown just before stays.
        try {
            SendWindowMessage(FrameTarget(), WM_PREVIEW_ITEM, quintptr(itemType), reinterpret_cast<qintptr>(&record));
        } catch (...) {
            qCWarning(lcListView) << "the preview of a row failed, the preview shows its header only: item type"
                                  << itemType << "at" << record.m_offset;
        }
    }
    // The preview may have pumped the close of this view.
    if (alive)
        m_grid->FocusRows();
}

void CQuensoListView::PreviewCurrentRow()
{
    // Clearing the last row lets the current row pass the repeat check in OnRowChanged.
    m_pLastRow = nullptr;
    OnRowChanged();
}

// The planner shows the period of the event selected in the list.
void CQuensoListView::FollowInPlanner(int itemType, const QString& date)
{
    if (itemType != kItemTypeAppointment)
        return;
    // The list's date text is read in local time, unlike the UTC event times in AddPlannerEvents;
    // unreadable text leaves the planner's date alone.
    const QDateTime start = COlmEngine::ParseOlmDateTime(date, Qt::LocalTime);
    if (start.isValid())
        m_planner->SetDate(start.date());
}

void CQuensoListView::OnCardActivated(const ContactCardKeys& keys)
{
    const QPointer<CQuensoListView> alive(this);
    if (CListViewFrameLink* link = FrameLink()) {
        link->ShowPreviewPane();
        // Contacts saved together share their date: the name is the second key.
        link->ShowPreviewHeader(QString(), keys.name, kItemTypeContact, keys.recordKey, keys.name);
    }
    // A card carries no spare value, so the record's third field is 0.
    const PreviewItemRecord record{keys.offset, keys.folderKey, 0};
    try {
        SendWindowMessage(FrameTarget(), WM_PREVIEW_ITEM, quintptr(kItemTypeContact),
                          reinterpret_cast<qintptr>(&record));
    } catch (...) {
        qCWarning(lcListView) << "the preview of a contact card failed, the preview shows its header only: contact at"
                              << keys.offset;
    }
    if (alive)
        m_cardGrid->setFocus();
}

void CQuensoListView::OnGridContextMenu(const QPoint& point)
{
    // A right click below the last row, or on no row, opens no menu.
    const QModelIndex index = m_grid->indexAt(point);
    const CGridRow* row = index.isValid() ? m_grid->RowAtLine(index.row()) : nullptr;
    if (row == nullptr)
        return;
    // What the request needs is taken now: the row may be gone when the menu closes.
    const std::function<void()> showProperties = PropertiesRequest(*row);
    QMenu menu(this);
    QAction* properties = menu.addAction(kPropertiesText);
    const QPointer<CQuensoListView> alive(this);
    // exec runs a nested event loop, and the view may be gone when it returns, hence the alive
    // check before the request runs.
    if (menu.exec(m_grid->viewport()->mapToGlobal(point)) == properties && alive)
        showProperties();
}

std::function<void()> CQuensoListView::PropertiesRequest(const CGridRow& row)
{
    const QString subject = CellText(row, kCellSubject);
    // A row without a subject is titled by its sender.
    const QString title = subject.isEmpty() ? CellText(row, kCellFrom) : subject;
    // The lambda copies the record and texts, so it never touches the row again; it still holds
    // this, so it must run while the view exists.
    return [this, record = RecordOfRow(row), title, key = CellText(row, kCellDateTime),
            key2 = CellText(row, kCellMessageId)] {
        if (CListViewFrameLink* link = FrameLink())
            link->ShowItemProperties(record, title, key, key2);
    };
}

void CQuensoListView::OnSaveListAsHtml()
{
    const QString folder = CListReportWriter::ChooseFolder(this);
    // An empty folder means the choice was cancelled.
    if (folder.isEmpty())
        return;
    const QString path = CListReportWriter::Write(folder, *m_grid->Model());
    // An empty path means nothing was written; this is only logged at debug level, and nothing is
    // shown to the user.
    if (path.isEmpty()) {
        qCDebug(lcListView) << "the list report could not be written in" << folder;
        return;
    }
    CShell::Open(path);
}

void CQuensoListView::OnStop()
{
    // Stop is sent synchronously to the frame target; the view itself stops nothing.
    SendWindowMessage(FrameTarget(), WM_STOP_PROCESS);
}

void CQuensoListView::OnShowHideCalendar()
{
    // The flag flips between 0 and 1 and is reported to the frame link, when there is one, before
    // the relayout.
    m_bShowPlanner = m_bShowPlanner ? 0 : 1;
    if (CListViewFrameLink* link = FrameLink())
        link->SetShowPlanner(m_bShowPlanner);
    LayoutGridAndPlanner(false);
    UpdateCommands();
}

void CQuensoListView::OnPlannerMode(int mode)
{
    m_planner->SetType(mode);
    // Schedules a repaint so the period of the new mode shows.
    m_planner->update();
}
