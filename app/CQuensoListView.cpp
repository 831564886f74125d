/*
 * Implements the item list pane and its table control. CItemReportCtrl keeps the engine's rows in
 * a private model that owns them and turns each cell into display text, a type icon and a
 * background colour. CQuensoListView places a caption and busy animation above either the message
 * grid or the card grid, with an optional planner area on the right. SetFolder picks which grid
 * shows, and UpdateCount puts a count in the caption. A change of current row sends the row's
 * header to the frame and its hidden values to the window as WM_PREVIEW_ITEM.
 */
#include "CQuensoListView.h"

#include "CBusyAnimation.h"
#include "CIconStatic.h"
#include "CMainFrame.h"
#include "CPreviewItemRecord.h"
#include "CResourceIcons.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "ItemGridRow.h"
#include "WindowMessages.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <vector>

namespace {

const QStringList kListHeaders = {QStringLiteral("Importance"),
                                  QStringLiteral("Icon"),
                                  QStringLiteral("Attachment"),
                                  QStringLiteral("From"),
                                  QStringLiteral("Subject"),
                                  QStringLiteral("Message Id"),
                                  QStringLiteral("row position in msg table"),
                                  QStringLiteral("Date/Time"),
                                  QStringLiteral("Lost/Deleted"),
                                  QStringLiteral("row position in msg ofset table"),
                                  QStringLiteral("row position in msg table"),
                                  QStringLiteral("Folder name")};
// One width per header. A width of 0 hides the column, so Message Id, both row-position columns,
// Lost/Deleted and Folder name are hidden.
constexpr int kListWidths[] = {20, 20, 20, 150, 200, 0, 0, 200, 0, 0, 0, 0};

QString ReadableText(const CGridRow& row, int cell)
{
    const CGridCell* found = row.GetItem(cell);
    // A missing cell gives an empty string; otherwise tabs become spaces before the text goes into
    // the preview header.
    return found != nullptr ? QString(found->Text()).replace(QLatin1Char('\t'), QLatin1Char(' ')) : QString();
}

quint64 HiddenValue(const CGridRow& row, int cell)
{
    const CGridCell* found = row.GetItem(cell);
    // A missing cell, or a cell without a hidden value, gives 0.
    return found != nullptr ? found->HiddenValue().value_or(0) : 0;
}

} // namespace

class CItemReportCtrl::Model : public QAbstractTableModel
{
public:
    Model(const QStringList& headers, QObject* parent) : QAbstractTableModel(parent), m_headers(headers)
    {
        // Icons are loaded once per model, indexed by item type, which is the index a cell's Image
        // refers to.
        for (int type = 0; type < CResourceIcons::ItemTypeCount(); ++type)
            m_icons.push_back(CResourceIcons::ItemType(type));
    }

    // The model is flat: any valid parent has no rows or columns.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_headers.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const CGridCell* cell = m_rows[size_t(index.row())]->GetItem(index.column());
        if (cell == nullptr)
            return {};
        if (role == Qt::DisplayRole)
            return cell->Text();
        // A negative Image or one past the loaded icons shows no icon.
        if (role == Qt::DecorationRole && cell->Image() >= 0 && size_t(cell->Image()) < m_icons.size())
            return m_icons[size_t(cell->Image())];
        // The optional background holds an ARGB value, so it is converted with fromRgba.
        if (role == Qt::BackgroundRole && cell->BackgroundColor())
            return QColor::fromRgba(*cell->BackgroundColor());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The image columns show no caption.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= kCellFrom &&
            section < m_headers.size())
            return m_headers.at(section);
        return {};
    }

    CGridRow* Append(std::unique_ptr<CGridRow> row)
    {
        const int position = int(m_rows.size());
        // Wrapping the push in begin/endInsertRows lets attached views and the selection model add
        // one row without a reset. The returned pointer stays valid until Clear, because the row
        // lives on the heap behind its unique_ptr.
        beginInsertRows({}, position, position);
        m_rows.push_back(std::move(row));
        endInsertRows();
        return m_rows.back().get();
    }

    void Clear()
    {
        // A model reset rather than row removal emits modelReset. CQuensoListView relies on that
        // signal to forget its last row.
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }

    const CGridRow* Row(int row) const
    {
        // Returns null for any out-of-range row, including the -1 of an invalid current index.
        return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
    }

private:
    QStringList m_headers;
    std::vector<QIcon> m_icons;
    std::vector<std::unique_ptr<CGridRow>> m_rows;
};

CItemReportCtrl::CItemReportCtrl(const QStringList& headers, QWidget* parent)
    : QTableView(parent), m_model(new Model(headers, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    setIconSize(QSize(16, 16));
}

int CItemReportCtrl::GetColumnCount() const
{
    return m_model->columnCount({});
}

CGridRow* CItemReportCtrl::AddRow(std::unique_ptr<CGridRow> row, bool /*redraw*/)
{
    // The redraw flag is ignored; the insert signals alone make the view repaint.
    return m_model->Append(std::move(row));
}

void CItemReportCtrl::RemoveAll()
{
    m_model->Clear();
}

int CItemReportCtrl::GetRowCount() const
{
    return m_model->rowCount({});
}

const CGridRow* CItemReportCtrl::GetRow(int row) const
{
    return m_model->Row(row);
}

bool CItemReportCtrl::SetCurSel(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    // The row is made current at the From cell. Moving to another row emits currentRowChanged,
    // just as a click does.
    setCurrentIndex(m_model->index(row, kCellFrom));
    return true;
}

CQuensoListView::CQuensoListView(QWidget* parent)
    : QWidget(parent), m_cardGrid(new CItemReportCtrl({QString(), QString(), QString()}, this)), m_cards(*m_cardGrid)
{
    setMinimumSize(1, 1);
    m_wndCaption = new CIconStatic(this);
    m_wndCaption->setObjectName(QStringLiteral("m_wndCaption"));
    SetControlId(m_wndCaption, 1030);

    m_grid = new CItemReportCtrl(kListHeaders, this);
    m_grid->setObjectName(QStringLiteral("m_grid"));
    SetControlId(m_grid, 400);
    // Columns with width 0 are both sized and hidden, so they take no space.
    for (int column = 0; column < int(std::size(kListWidths)); ++column) {
        m_grid->setColumnWidth(column, kListWidths[column]);
        m_grid->setColumnHidden(column, kListWidths[column] == 0);
    }
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CQuensoListView::OnRowChanged);
    // A row of a cleared grid is gone; a new row may take its address.
    connect(m_grid->model(), &QAbstractItemModel::modelReset, this, [this] { m_pLastRow = nullptr; });

    m_cardGrid->setObjectName(QStringLiteral("m_cardGrid"));
    // The card grid stays hidden until SetFolder chooses cards.
    m_cardGrid->hide();
    m_planner = new QWidget(this);
    m_planner->setObjectName(QStringLiteral("m_planner"));
    m_animation = new CBusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("m_animation"));
}

void CQuensoListView::resizeEvent(QResizeEvent* /*event*/)
{
    // While listing, the 19-pixel animation sits at x 330 and the caption starts just after it, at
    // 349. Otherwise the animation is shrunk to nothing and stopped.
    const int captionLeft = m_bListing != 0 ? 349 : 330;
    if (m_bListing != 0) {
        m_animation->setGeometry(330, 0, 19, 19);
        m_animation->Play();
    } else {
        m_animation->setGeometry(0, 0, 0, 0);
        m_animation->Stop();
    }
    m_wndCaption->setGeometry(captionLeft, 0, qMax(0, width() - captionLeft), kCaptionHeight);
    // The planner takes the right half; a width of 801 gives the grid 400 pixels and the planner
    // 401.
    const int gridWidth = m_bShowPlanner != 0 ? width() / 2 : width();
    const int gridHeight = qMax(0, height() - kCaptionHeight);
    m_grid->setGeometry(0, kCaptionHeight, gridWidth, gridHeight);
    m_cardGrid->setGeometry(0, kCaptionHeight, gridWidth, gridHeight);
    // With the planner off it is given zero height, so it takes no space.
    m_planner->setGeometry(gridWidth, kCaptionHeight, width() - gridWidth, m_bShowPlanner != 0 ? gridHeight : 0);
}

void CQuensoListView::SetFolder(const QString& text, const QIcon& icon, unsigned char showPlanner, int kind,
                                unsigned char showCards)
{
    m_wndCaption->SetText(text);
    m_wndCaption->SetIcon(icon);
    m_wndCaption->update();
    m_strFolderCaption = text;
    m_bShowPlanner = showPlanner;
    m_nRowCount = 0;
    // Either kind 13 or showCards equal to 1 shows the card grid in place of the message grid; the
    // two are never shown together.
    const bool cards = kind == 13 || showCards == 1;
    m_grid->setVisible(!cards);
    m_cardGrid->setVisible(cards);
    // Calls resizeEvent directly to redo the layout for the new planner and grid choice. That
    // method never reads its event, so nullptr is fine.
    resizeEvent(nullptr);
}

int CQuensoListView::UpdateCount(const QIcon& icon)
{
    m_wndCaption->SetText(m_strFolderCaption);
    m_wndCaption->SetIcon(icon);
    // Only message-grid rows are counted and returned. When there are none, the caption shows the
    // card count instead: 0 rows and 12 cards give "caption ( 12 )". When both are 0 the caption
    // has no count.
    m_nRowCount = m_grid->GetRowCount();
    const int shown = m_nRowCount != 0 ? m_nRowCount : m_cards.m_nCardCount;
    if (shown != 0)
        m_wndCaption->SetText(m_strFolderCaption + QStringLiteral(" ( ") + QString::number(shown) +
                              QStringLiteral(" )"));
    m_wndCaption->update();
    return m_nRowCount;
}

void CQuensoListView::OnRowChanged()
{
    const CGridRow* row = m_grid->GetRow(m_grid->currentIndex().row());
    // Does nothing when no row is current, or when the current row is the one already previewed.
    if (row == nullptr || row == m_pLastRow)
        return;
    m_pLastRow = row;
    const CGridCell* icon = row->GetItem(kCellIcon);
    // The item type is the icon cell's image index, or 0 when the row has no icon cell.
    const int itemType = icon != nullptr ? icon->Image() : 0;
    if (g_pMainFrame != nullptr)
        g_pMainFrame->ShowPreviewHeader(ReadableText(*row, kCellFrom), ReadableText(*row, kCellSubject), itemType,
                                        ReadableText(*row, kCellDateTime));
    // The record lives on this method's stack, so its address passed in lParam is valid only until
    // this method returns.
    CPreviewItemRecord record{HiddenValue(*row, kCellOffset), HiddenValue(*row, kCellFolderKey), HiddenValue(*row, 10)};
    SendWindowMessage(window(), WM_PREVIEW_ITEM, quintptr(itemType), qintptr(&record));
    // Gives focus back to the grid after the preview has been requested.
    m_grid->setFocus();
}
