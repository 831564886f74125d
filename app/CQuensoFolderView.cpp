/*
 * Builds the folder pane: a "Folder List" caption strip over a tree without a header. Each part
 * gets a control id. resizeEvent gives the caption the full width at kCaptionHeight and the tree
 * everything below it.
 */
#include "CQuensoFolderView.h"

#include "CIconStatic.h"
#include "ControlId.h"

#include <QHeaderView>
#include <QTreeWidget>

CQuensoFolderView::CQuensoFolderView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(1, 1);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("m_tree"));
    SetControlId(m_tree, 4101);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setRootIsDecorated(true);

    m_wndCaption = new CIconStatic(this);
    m_wndCaption->setObjectName(QStringLiteral("m_wndCaption"));
    SetControlId(m_wndCaption, 3033);
    m_wndCaption->SetText(QStringLiteral("Folder List"));
}

void CQuensoFolderView::resizeEvent(QResizeEvent* /*event*/)
{
    m_wndCaption->setGeometry(0, 0, width(), kCaptionHeight);
    // The clamp keeps the tree's height from going negative when the pane is shorter than the
    // caption, down to its 1-pixel minimum.
    m_tree->setGeometry(0, kCaptionHeight, width(), qMax(0, height() - kCaptionHeight));
}
