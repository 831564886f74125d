#include "CFolderTreeCtrl.h"

#include "CResourceIcons.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

constexpr int kHandleRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// Lays an item out as the view paints it, to tell its check box, icon and label apart.
class CItemLayoutDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::initStyleOption;
};

bool IsArrowOrSpace(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Up || key == Qt::Key_Down;
}

// A key the tree answers by moving its caret: the navigation keys and type-ahead text.
bool MayMoveCaret(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return !event->text().isEmpty() && event->text().at(0).isPrint();
    }
}

} // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    // Deep folders scroll sideways instead of being cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

TreeItem CFolderTreeCtrl::Register(QTreeWidgetItem* item, const QString& label, int image)
{
    const TreeItem handle = m_nextHandle++;
    item->setText(0, label);
    item->setIcon(0, CResourceIcons::FolderKind(image));
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    item->setData(0, kImageRole, image);
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    m_items.insert(handle, item);
    return handle;
}

TreeItem CFolderTreeCtrl::InsertItem(const QString& label, TreeItem parent, int image)
{
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != 0) {
        parentItem = ItemOf(parent);
        if (parentItem == nullptr)
            return 0;
    }
    auto* item = new QTreeWidgetItem();
    const TreeItem handle = Register(item, label, image);
    if (parentItem != nullptr)
        parentItem->addChild(item);
    else
        addTopLevelItem(item);
    return handle;
}

TreeItem CFolderTreeCtrl::InsertSortedRoot(const QString& label, int image)
{
    int position = 0;
    while (position < topLevelItemCount() &&
           QString::compare(topLevelItem(position)->text(0), label, Qt::CaseInsensitive) <= 0)
        ++position;
    auto* item = new QTreeWidgetItem();
    const TreeItem handle = Register(item, label, image);
    insertTopLevelItem(position, item);
    return handle;
}

void CFolderTreeCtrl::ForgetSubtree(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        ForgetSubtree(item->child(i));
    m_items.remove(HandleOf(item));
}

void CFolderTreeCtrl::DeleteItem(TreeItem item)
{
    QTreeWidgetItem* found = ItemOf(item);
    if (found == nullptr)
        return;
    ForgetSubtree(found);
    delete found;
}

QTreeWidgetItem* CFolderTreeCtrl::ItemOf(TreeItem item) const
{
    return m_items.value(item, nullptr);
}

TreeItem CFolderTreeCtrl::HandleOf(const QTreeWidgetItem* item) const
{
    return item != nullptr ? TreeItem(item->data(0, kHandleRole).toULongLong()) : 0;
}

TreeItem CFolderTreeCtrl::FirstChild(TreeItem parent) const
{
    if (parent == 0)
        return topLevelItemCount() > 0 ? HandleOf(topLevelItem(0)) : 0;
    const QTreeWidgetItem* item = ItemOf(parent);
    return item != nullptr && item->childCount() > 0 ? HandleOf(item->child(0)) : 0;
}

TreeItem CFolderTreeCtrl::NextSibling(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    if (found == nullptr)
        return 0;
    if (const QTreeWidgetItem* parent = found->parent()) {
        const int next = parent->indexOfChild(const_cast<QTreeWidgetItem*>(found)) + 1;
        return next < parent->childCount() ? HandleOf(parent->child(next)) : 0;
    }
    const int next = indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(found)) + 1;
    return next < topLevelItemCount() ? HandleOf(topLevelItem(next)) : 0;
}

TreeItem CFolderTreeCtrl::Parent(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr ? HandleOf(found->parent()) : 0;
}

QString CFolderTreeCtrl::ItemText(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr ? found->text(0) : QString();
}

int CFolderTreeCtrl::ItemImage(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr ? found->data(0, kImageRole).toInt() : 0;
}

quintptr CFolderTreeCtrl::ItemData(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr ? quintptr(found->data(0, kDataRole).toULongLong()) : 0;
}

void CFolderTreeCtrl::SetItemData(TreeItem item, quintptr data)
{
    if (QTreeWidgetItem* found = ItemOf(item))
        found->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
}

bool CFolderTreeCtrl::IsChecked(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr && found->checkState(0) == Qt::Checked;
}

// An item whose check box was hidden keeps it hidden: setting a state would show it again.
void CFolderTreeCtrl::SetChecked(TreeItem item, bool checked)
{
    QTreeWidgetItem* found = ItemOf(item);
    if (found != nullptr && (found->flags() & Qt::ItemIsUserCheckable))
        found->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CFolderTreeCtrl::Expand(TreeItem item)
{
    if (QTreeWidgetItem* found = ItemOf(item))
        found->setExpanded(true);
}

bool CFolderTreeCtrl::IsBold(TreeItem item) const
{
    const QTreeWidgetItem* found = ItemOf(item);
    return found != nullptr && found->font(0).bold();
}

// Disabled, so that neither a click nor a key makes it the caret: there is nothing to list.
void CFolderTreeCtrl::MakePlaceholder(TreeItem item)
{
    if (QTreeWidgetItem* found = ItemOf(item)) {
        found->setFlags(Qt::NoItemFlags);
        found->setData(0, Qt::CheckStateRole, QVariant());
    }
}

TreeItem CFolderTreeCtrl::CaretItem() const
{
    return HandleOf(currentItem());
}

bool CFolderTreeCtrl::SelectItem(TreeItem item)
{
    QTreeWidgetItem* found = ItemOf(item);
    if (found == nullptr)
        return false;
    setCurrentItem(found);
    scrollToItem(found);
    return true;
}

void CFolderTreeCtrl::ClearCaret()
{
    setCurrentItem(nullptr);
    clearSelection();
}

CFolderTreeCtrl::Hit CFolderTreeCtrl::HitTest(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return {};
    Hit hit{HandleOf(itemFromIndex(index)), HitZone::Nowhere};
    const QRect rect = visualRect(index);
    if (viewportPoint.x() < rect.left()) {
        hit.zone = HitZone::Button;
        return hit;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rect;
    CItemLayoutDelegate().initStyleOption(&option, index);
    const QStyle* style = this->style();
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The label is the text itself, not the rest of the row.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    label.setWidth(qMin(label.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
    if (check.contains(viewportPoint))
        hit.zone = HitZone::StateIcon;
    else if (icon.contains(viewportPoint))
        hit.zone = HitZone::Icon;
    else if (label.contains(viewportPoint))
        hit.zone = HitZone::Label;
    return hit;
}

bool CFolderTreeCtrl::ToggleAtButton(const Hit& hit, const QPoint& viewportPoint)
{
    QTreeWidgetItem* item = ItemOf(hit.item);
    if (hit.zone != HitZone::Button || item == nullptr || item->childCount() == 0)
        return false;
    // The button sits in the last indentation step before the item.
    const QRect rect = visualItemRect(item);
    if (viewportPoint.x() < rect.left() - indentation())
        return false;
    item->setExpanded(!item->isExpanded());
    return true;
}

// Only a press on a label goes to the tree's own handling, which makes that item the caret:
// a press on the check box, the icon, the expand button or beside the label leaves the caret
// where the last listing put it. Other buttons never move it.
void CFolderTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    m_pressHit = HitTest(point);
    m_pressPoint = point;
    if (event->button() != Qt::LeftButton || !AcceptsInput())
        return;
    if (m_pressHit.zone == HitZone::Label) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    ToggleAtButton(m_pressHit, point);
}

void CFolderTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Hit hit = m_pressHit;
    m_pressHit = {};
    if (AcceptsInput()) {
        if (hit.zone == HitZone::Label) {
            // Where the button came up would select that row instead.
            QMouseEvent atPress(event->type(), QPointF(m_pressPoint), viewport()->mapToGlobal(QPointF(m_pressPoint)),
                                event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
            QTreeWidget::mouseReleaseEvent(&atPress);
        } else if (hit.zone == HitZone::StateIcon) {
            // The box toggles when the button comes up on the box it went down on.
            const Hit release = HitTest(event->position().toPoint());
            QTreeWidgetItem* item = ItemOf(hit.item);
            if (release.item == hit.item && release.zone == HitZone::StateIcon && item != nullptr &&
                (item->flags() & Qt::ItemIsUserCheckable))
                item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            else
                hit.zone = HitZone::Nowhere;
        }
    }
    Q_EMIT ItemClicked(hit);
}

// Dragging with the button down would carry the selection along, past the folder listed.
void CFolderTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        return;
    QTreeWidget::mouseMoveEvent(event);
}

void CFolderTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    m_pressHit = HitTest(m_pressPoint);
    if (event->button() == Qt::LeftButton && AcceptsInput())
        QTreeWidget::mouseDoubleClickEvent(event);
}

// Space never reaches the control (its own toggle would run twice); keys that move the caret
// do so only while input is accepted, and a caret moved by a key is listed at its release.
void CFolderTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        return;
    if (MayMoveCaret(event) && !AcceptsInput())
        return;
    const TreeItem before = CaretItem();
    QTreeWidget::keyPressEvent(event);
    if (CaretItem() != before)
        m_bCaretMovedByKey = true;
}

void CFolderTreeCtrl::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool reported = IsArrowOrSpace(key) || m_bCaretMovedByKey;
    if (!reported || event->isAutoRepeat()) {
        QTreeWidget::keyReleaseEvent(event);
        return;
    }
    if (key != Qt::Key_Space)
        m_bCaretMovedByKey = false;
    Q_EMIT KeyReleased(key);
}
