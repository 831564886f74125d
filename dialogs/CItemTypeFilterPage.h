#pragma once

#include <QWidget>

class QComboBox;
class QListWidget;

// The item type filter tab: "All", "Selected Only" or "Exclude Selected" of the listed types.
class CItemTypeFilterPage : public QWidget
{
    Q_OBJECT

public:
    static const QString kSelectItem;

    explicit CItemTypeFilterPage(QWidget* parent = nullptr);

    bool Validate();

    QComboBox* m_wndMode = nullptr;
    QListWidget* m_list = nullptr;
    int m_nMode = 0;
    QStringList m_types;
};
