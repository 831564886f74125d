#pragma once

#include <QWidget>

class QComboBox;
class QListWidget;

// A filter tab over one text: "All", "Contains" or "Does not Contain" the listed texts.
class CTextFilterPage : public QWidget
{
    Q_OBJECT

public:
    static const QString kAddItem;

    explicit CTextFilterPage(QWidget* parent = nullptr);

    // Fills m_nMode and m_items; false (after its message) when a mode has no texts.
    bool Validate();
    // Adds a text to the list, as New and typing do.
    void AddItem(const QString& text);

    QComboBox* m_wndMode = nullptr;
    QListWidget* m_list = nullptr;
    int m_nMode = 0;
    QStringList m_items;

private:
    void OnModeChanged(int mode);
};
