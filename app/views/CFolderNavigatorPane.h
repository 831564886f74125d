#pragma once

#include "CFolderTreeTarget.h"

#include <QWidget>

class CFolderTreeCtrl;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The navigator below the folder tree: five buttons that list every folder of one kind
// (calendars, contacts, tasks, journals, notes) of all open archives; a click on a listed
// folder selects it in the tree and asks the main window to list it. The Up/Down button
// asks for more or less room.
class CFolderNavigatorPane : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kButtonStrip = 35;
    static const QString kEmptyText;

    explicit CFolderNavigatorPane(QWidget* parent = nullptr);

    // The folder tree of the folder view, handed over when the frame builds its panes.
    void SetTree(CFolderTreeCtrl* tree) { m_pTree = tree; }
    void ShowFoldersOfKind(int kind);
    // Hides the folder list and shows the empty text, as at an open.
    void ShowNoItems();
    void OnClickList(QTreeWidgetItem* row);
    void OnUpDown();
    // The labels below the archive root down to the item, each followed by "\".
    QString GetFolderPath(TreeItem item) const;

    QTreeWidget* List() const { return m_list; }
    QLabel* EmptyText() const { return m_wndEmpty; }
    QToolButton* KindButton(int controlId) const;
    QToolButton* UpDownButton() const { return m_btnUpDown; }

    unsigned char m_bExpanded = 0;

Q_SIGNALS:
    void ExpandRequested();
    void CollapseRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRowsBelow(TreeItem item, int kind);
    void AddRow(TreeItem item, int kind);
    void ShowList(bool show);

    QWidget* m_buttonStrip;
    QToolButton* m_btnUpDown;
    QLabel* m_wndEmpty;
    QTreeWidget* m_list;
    CFolderTreeCtrl* m_pTree = nullptr;
};
