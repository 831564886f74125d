/*
 * Shows attachment names as small icons that flow left to right and wrap. Each item keeps a
 * second, given name under kGivenNameRole beside its shown text. A double click emits
 * OpenRequested with both names.
 */
#include "CAttachmentListCtrl.h"

#include "CSysIconList.h"

CAttachmentListCtrl::CAttachmentListCtrl(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setSpacing(2);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The given name is read back from the item data that InsertName stored. An item inserted
        // without it sends an empty string.
        Q_EMIT OpenRequested(item->data(kGivenNameRole).toString(), item->text());
    });
}

void CAttachmentListCtrl::InsertName(const QString& shownName, const QString& givenName, int iconIndex)
{
    auto* item = new QListWidgetItem(CSysIconList::Icon(iconIndex), shownName);
    item->setData(kGivenNameRole, givenName);
    item->setToolTip(shownName);
    // Each name goes in at row 0, so the list shows names in reverse order of the calls.
    insertItem(0, item);
}
