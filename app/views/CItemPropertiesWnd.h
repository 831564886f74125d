#pragma once

#include "CItemProperty.h"

#include <QDialog>
#include <QTemporaryDir>

class CAdvancePropertyView;

// A window with the property view of one item: a row per field of the item's file, with the
// published property it corresponds to, and the field's text (as UTF-8, the file's own
// encoding) in a private folder for the view's hex and text tabs. The folder goes with the
// window.
class CItemPropertiesWnd : public QDialog
{
    Q_OBJECT

public:
    static const QString kTitle;
    // The longest value text shown in the grid's Data column.
    static constexpr int kDataChars = 200;

    CItemPropertiesWnd(const QString& itemTitle, const CItemProperties& properties, QWidget* parent = nullptr);

    CAdvancePropertyView* View() const { return m_view; }

private:
    QString WriteValueFile(int index, const QString& value);

    QTemporaryDir m_valueFolder;
    CAdvancePropertyView* m_view;
};
