#pragma once

#include <QWidget>

class CIconStatic;
class QTreeWidget;

// The upper left pane: the tree of every opened archive and its folders.
class CQuensoFolderView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCaptionHeight = 21;

    explicit CQuensoFolderView(QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }

    // Cleared by the frame while it opens an archive or previews an item.
    unsigned char m_bEnabled = 1;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CIconStatic* m_wndCaption;
    QTreeWidget* m_tree;
};
