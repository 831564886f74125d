#pragma once

#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>

class CItemGridModel;

// The filter bar's rows: a row passes when, for every column with a filter text, the cell's
// shown text contains that text (case does not matter).
class CItemFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CItemFilterProxy(QObject* parent = nullptr);

    void SetGridModel(CItemGridModel* model);
    CItemGridModel* GridModel() const { return m_pGrid; }

    // An empty text removes the column's filter.
    void SetColumnFilter(int column, const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    CItemGridModel* m_pGrid = nullptr;
    QMap<int, QString> m_filters;
};
