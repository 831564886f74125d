#pragma once

#include <QString>
#include <QtGlobal>

// Handle of one node of a folder tree; 0 is "no item" (and, as a parent, the invisible root).
using TreeItem = quintptr;

// The folder tree as the engine fills it. The application implements it over its tree
// widget; tests and benchmarks use an in-memory tree.
class CFolderTreeTarget
{
public:
    virtual ~CFolderTreeTarget() = default;

    // Children of a parent in order; 0 when there is none.
    virtual TreeItem FirstChild(TreeItem parent) const = 0;
    virtual TreeItem NextSibling(TreeItem item) const = 0;
    virtual TreeItem Parent(TreeItem item) const = 0;

    // Inserts a new last child of the parent (0 = top level) with the label and the image
    // (used as image and selected image). Returns 0 when the insertion fails.
    virtual TreeItem InsertItem(const QString& label, TreeItem parent, int image) = 0;
    virtual void DeleteItem(TreeItem item) = 0;

    virtual QString ItemText(TreeItem item) const = 0;
    virtual int ItemImage(TreeItem item) const = 0;
    virtual quintptr ItemData(TreeItem item) const = 0;
    virtual void SetItemData(TreeItem item, quintptr data) = 0;
    virtual bool IsChecked(TreeItem item) const = 0;
    virtual void SetChecked(TreeItem item, bool checked) = 0;
    virtual void Expand(TreeItem item) = 0;
};
