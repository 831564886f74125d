/*
 * Fills a wrapping, single-selection list of attachment names with their file-type icons, and
 * turns a double-click on a name into an OpenRequested signal carrying both names stored on the
 * item.
 */
#include "CAttachmentListCtrl.h"

#include "CSysIconList.h"
#include "ShownText.h"

#include <QColor>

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
    // Both names are read back from the item's roles, so the signal carries the given name and the
    // full name whatever text the list shows for the item.
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Q_EMIT OpenRequested(item->data(kGivenNameRole).toString(), item->data(kShownNameRole).toString());
    });
}

void CAttachmentListCtrl::InsertName(const QString& shownName, const QString& givenName, int iconIndex, bool damaged)
{
    const QString text = ShownText(shownName);
    auto* item = new QListWidgetItem(CSysIconList::Icon(iconIndex), text);
    item->setData(kGivenNameRole, givenName);
    item->setData(kShownNameRole, shownName);
    item->setToolTip(text);
    if (damaged) {
        item->setText(text + QStringLiteral(" (damaged)"));
        item->setForeground(QColor(192, 0, 0));
        item->setToolTip(text + QStringLiteral(": the data of this attachment is damaged in the archive. Only "
                                               "the part that could be read is kept."));
    }
    // Row 0, so the attachment inserted last is listed first.
    insertItem(0, item);
}
