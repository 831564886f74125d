#pragma once

#include "CItemGridModel.h"
#include "CListViewTarget.h"
#include "CommandIds.h"
#include "ControlIds.h"

#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>

struct ContactCardKeys;
class CBusyAnimation;
class CCalendarEventRecord;
class CContactCardView;
class CGridRow;
class CIconStatic;
class CItemReportCtrl;
class CListViewFrameLink;
class CPlannerCtrl;
class QAction;

// The upper right pane: the items of the folder listed last as a report grid with a filter
// bar, contacts as cards, and a planner beside the grid on request. A new current row asks
// the main window to preview its item: ShowPreviewHeader on its CListViewFrameLink, then
// WM_PREVIEW_ITEM sent with the item type and a PreviewItemRecord.
//
// A listing by the owner: ClearListing(), SetFolder(...), SetListing(1), the engine's
// m_pListView = this and ListFolderItems(item, Grid(), ...), SetListing(0), UpdateCount(icon),
// for a calendar AddPlannerEvents(engine.m_events), and GridCtrl()->SelectFirstRow().
class CQuensoListView : public QWidget, public CListViewTarget
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int kCaptionId = ControlIds::ListView::kCaption;
    static constexpr int kGridId = ControlIds::ListView::kGrid;
    static constexpr int kAnimationId = ControlIds::ListView::kAnimation;
    static constexpr int kPlannerId = ControlIds::ListView::kPlanner;
    static constexpr int kCardGridId = ControlIds::ListView::kCardGrid;
    static constexpr int kToolBarId = ControlIds::ListView::kToolBar;
    // Commands of the view's toolbar, in button order.
    static constexpr int kSaveListAsHtml = CommandIds::kSaveListAsHtml;
    static constexpr int kStop = CommandIds::kStop;
    static constexpr int kShowHideCalendar = CommandIds::kShowHideCalendar;
    static constexpr int kPlannerDay = CommandIds::kPlannerDay;
    static constexpr int kPlannerWorkWeek = CommandIds::kPlannerWorkWeek;
    static constexpr int kPlannerWeek = CommandIds::kPlannerWeek;
    static constexpr int kPlannerMonth = CommandIds::kPlannerMonth;
    // Layout.
    static constexpr int kCaptionHeight = 21;
    static constexpr int kToolBarWidth = 170;
    static constexpr int kToolButtonWidth = 23;
    static constexpr int kCaptionLeft = 330;
    static constexpr int kAnimationSize = 19;
    // Follows the count in the caption of a listing that was stopped.
    static const QString kStoppedText;
    // The entry of a row's context menu.
    static const QString kPropertiesText;

    // The grid's twelve columns: caption, width (0 hides), header image, locked width.
    static QList<GridColumn> ListColumns();

    explicit CQuensoListView(QWidget* parent = nullptr);
    ~CQuensoListView() override;

    // Called by the owner before it lists a folder, opens an archive or loads a snapshot.
    // kind is the folder's icon kind: the address book (kIconAddressBook), or showCards, shows the
    // card grid in place of the grid.
    void SetFolder(const QString& text, const QIcon& icon, unsigned char showPlanner, int kind, bool showCards);
    // After a listing: the caption gets the count of rows (of cards when there are no rows), and
    // says so when the listing was stopped before its end; returns the row count.
    int UpdateCount(const QIcon& icon, bool stopped = false);

    // The listing grid: the engine's CGridTarget, cleared before each listing.
    CItemGridModel* Grid() const;
    CItemReportCtrl* GridCtrl() const { return m_grid; }
    // The contact cards: the engine reaches them through CardGrid().
    CContactCardGrid* CardGrid() override;
    CContactCardView* CardView() const { return m_cardGrid; }
    CPlannerCtrl* Planner() const { return m_planner; }
    CIconStatic* Caption() const { return m_wndCaption; }
    CBusyAnimation* Animation() const { return m_animation; }
    QWidget* ToolBar() const { return m_toolBar; }
    QAction* CommandAction(int id) const { return m_commands.value(id); }

    // Set by the owner while it lists a folder into this view: shows the animation and
    // enables Stop.
    void SetListing(unsigned char listing);
    unsigned char Listing() const { return m_bListing; }
    unsigned char ShowPlanner() const { return m_bShowPlanner; }
    int RowCount() const { return m_nRowCount; }
    QString FolderCaption() const { return m_strFolderCaption; }

    // Removes the rows, the cards and the planner's appointments before a listing.
    void ClearListing();
    // Puts calendar events on the planner (after a calendar listing, with the events the
    // engine read) and shows the week of the latest one.
    void AddPlannerEvents(const QList<CCalendarEventRecord>& events);

    // Where the preview request and Stop go; the main window unless set (tests set their own).
    void SetFrameTarget(QObject* target) { m_pFrameTarget = target; }

    // Commands.
    void OnRowChanged();
    // A card's contact previewed as a row's item is.
    void OnCardActivated(const ContactCardKeys& keys);
    // Asks the owner for the properties of the row's item, when called.
    std::function<void()> PropertiesRequest(const CGridRow& row);
    // Asks for the preview of the current row again, as a preview refused meanwhile left it
    // with its header only.
    void PreviewCurrentRow();
    void OnSaveListAsHtml();
    void OnStop();
    void OnShowHideCalendar();
    void OnPlannerMode(int mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int OnCreate();
    void CreateGrid();
    void CreateToolBar();
    QAction* AddCommand(int id, const QString& text, const QIcon& icon);
    void OnSize();
    void OnGridContextMenu(const QPoint& point);
    void FollowInPlanner(int itemType, const QString& date);
    void LayoutGridAndPlanner(bool moveCards);
    void UpdateCommands();
    void ShowCount();
    QObject* FrameTarget() const;
    CListViewFrameLink* FrameLink() const;

    CIconStatic* m_wndCaption = nullptr;
    CItemReportCtrl* m_grid = nullptr;
    QList<QIcon> m_headerImages;
    QList<QIcon> m_rowImages;
    CPlannerCtrl* m_planner = nullptr;
    CBusyAnimation* m_animation = nullptr;
    const CGridRow* m_pLastRow = nullptr; // compared only, never read
    QString m_strFolderCaption;
    unsigned char m_bListing = 0;
    unsigned char m_bShowPlanner = 0;
    int m_nRowCount = 0;
    bool m_bStopped = false; // the last listing was stopped before its end
    CContactCardView* m_cardGrid = nullptr;
    QWidget* m_toolBar = nullptr;
    QMap<int, QAction*> m_commands;
    QPointer<QObject> m_pFrameTarget;
};
