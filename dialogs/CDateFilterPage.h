#pragma once

#include <QDateTime>
#include <QWidget>

class QComboBox;
class QTreeWidget;

// The date range filter tab: "Save all time", or save (or leave out) the listed ranges. Each
// row keeps its two dates; the texts are only shown.
class CDateFilterPage : public QWidget
{
    Q_OBJECT

public:
    static const QString kAlreadyPresent;

    explicit CDateFilterPage(QWidget* parent = nullptr);

    bool Validate();
    void OnAddRange();
    void OnRemoveRange();
    // Adds a row as the range dialog's OK does; false when the same range is listed.
    bool AddRange(const QString& firstText, const QString& secondText, const QDateTime& first, const QDateTime& second);

    QComboBox* m_wndMode = nullptr;
    QTreeWidget* m_list = nullptr;
    int m_nMode = 0;
    QStringList m_firstTexts;
    QStringList m_secondTexts;
    QList<QDateTime> m_firstDates;
    QList<QDateTime> m_secondDates;
};
