#pragma once

#include "CFolderTreeCtrl.h"
#include "ControlIds.h"

#include <QWidget>

class CIconStatic;

// The upper left pane: the tree of every opened archive and its folders. Clicks and keys
// become requests to the main window (list a folder, open an archive not parsed yet); the
// view itself opens and lists nothing.
class CQuensoFolderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 21;
    static constexpr int kTreeId = ControlIds::FolderView::kTree;
    // The only child of an archive chosen in a list and not opened yet.
    static const QString kToParse;
    static const QString kWaitText;

    explicit CQuensoFolderView(QWidget* parent = nullptr);

    CFolderTreeCtrl* Tree() const { return m_tree; }

    // Sets every descendant of the item (not the item itself) to the state.
    void CheckDescendants(TreeItem item, bool state);

    void OnClickTree(const CFolderTreeCtrl::Hit& hit);
    void OnTreeKeyUp(int key);

    // Cleared by the frame while it opens an archive or previews an item: clicks and the
    // arrow keys are refused meanwhile.
    unsigned char m_bEnabled = 1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // True when the item's only child is the "TO PARSE" placeholder.
    bool HasPlaceholder(TreeItem item) const;
    void RequestParse(TreeItem root);
    void ShowWaitText();

    CIconStatic* m_wndCaption;
    CFolderTreeCtrl* m_tree;
};
