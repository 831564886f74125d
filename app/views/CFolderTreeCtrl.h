#pragma once

#include "CFolderTreeTarget.h"

#include <QHash>
#include <QTreeWidget>

#include <functional>

// The folder tree widget, and the tree the engine fills through it. Items are known by
// serial handles that are never reused: a handle whose item is gone is refused (0, empty,
// nothing done), never followed. Each item shows its check state as a check box.
class CFolderTreeCtrl : public QTreeWidget, public CFolderTreeTarget
{
    Q_OBJECT

public:
    // Where a click landed on an item.
    enum class HitZone
    {
        Nowhere,   // no item, or beside an item's label
        Button,    // the indentation with the expand button
        StateIcon, // the check box
        Icon,
        Label
    };
    struct Hit
    {
        TreeItem item = 0;
        HitZone zone = HitZone::Nowhere;
    };

    explicit CFolderTreeCtrl(QWidget* parent = nullptr);

    TreeItem FirstChild(TreeItem parent) const override;
    TreeItem NextSibling(TreeItem item) const override;
    TreeItem Parent(TreeItem item) const override;
    TreeItem InsertItem(const QString& label, TreeItem parent, int image) override;
    void DeleteItem(TreeItem item) override;
    QString ItemText(TreeItem item) const override;
    int ItemImage(TreeItem item) const override;
    quintptr ItemData(TreeItem item) const override;
    void SetItemData(TreeItem item, quintptr data) override;
    bool IsChecked(TreeItem item) const override;
    void SetChecked(TreeItem item, bool checked) override;
    void Expand(TreeItem item) override;

    // A top-level item placed in alphabetical order (case-blind) among the others.
    TreeItem InsertSortedRoot(const QString& label, int image);
    bool Contains(TreeItem item) const { return m_items.contains(item); }
    bool IsBold(TreeItem item) const;
    // An item that stands for content not read yet: no check box, and never the caret.
    void MakePlaceholder(TreeItem item);
    TreeItem CaretItem() const;
    // Makes the item current and selected; false for a handle that is gone.
    bool SelectItem(TreeItem item);
    // No item is current or selected.
    void ClearCaret();
    TreeItem HandleOf(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(TreeItem item) const;
    Hit HitTest(const QPoint& viewportPoint) const;

    // Asked before a click or an arrow key is let through; the owner refuses them while busy.
    void SetInputGate(std::function<bool()> gate) { m_acceptsInput = std::move(gate); }

Q_SIGNALS:
    // A left-button click, at the release, with the hit of the press (where the click counts).
    // Only a press on a label moves the caret, so the caret and the folder the owner lists
    // always agree; the control has toggled a clicked check box itself. Also sent for a click
    // the gate refused, which the control did not handle.
    void ItemClicked(CFolderTreeCtrl::Hit hit);
    // The release of Space, Up or Down, and of any other key whose press moved the caret
    // (Home, End, the page keys, Left and Right, type-ahead); never an auto-repeat.
    void KeyReleased(int key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool AcceptsInput() const { return !m_acceptsInput || m_acceptsInput(); }
    TreeItem Register(QTreeWidgetItem* item, const QString& label, int image);
    void ForgetSubtree(QTreeWidgetItem* item);
    // The expand button of the hit item, when the point lies on it: expands or collapses it.
    bool ToggleAtButton(const Hit& hit, const QPoint& viewportPoint);

    QHash<TreeItem, QTreeWidgetItem*> m_items;
    Hit m_pressHit;
    QPoint m_pressPoint;
    bool m_bCaretMovedByKey = false;
    TreeItem m_nextHandle = 1;
    std::function<bool()> m_acceptsInput;
};
