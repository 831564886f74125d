#pragma once

#include "CGridTarget.h"

#include <QAbstractTableModel>
#include <QBasicTimer>
#include <QIcon>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One column of a report grid: its caption, width in pixels (0 hides it), the header image
// shown in place of the caption (-1: the caption is shown) and whether the user may resize it.
struct GridColumn
{
    QString caption;
    int width = 0;
    int headerImage = -1;
    bool locked = false;
};

// The rows the engine adds, as a table model. Rows are taken one by one and shown in
// batches, so a listing of many thousand rows does not insert (and repaint) row by row;
// the batch is shown when it is large or a short moment after its first row came.
class CItemGridModel : public QAbstractTableModel, public CGridTarget
{
    Q_OBJECT

public:
    static constexpr int kBatchRows = 2000;
    static constexpr int kBatchDelayMs = 40;
    // The role that gives a cell's CGridCell pointer.
    static constexpr int kCellRole = Qt::UserRole + 1;

    explicit CItemGridModel(QList<GridColumn> columns, QObject* parent = nullptr);
    ~CItemGridModel() override;

    // Icons by image index for the cells and the header.
    // Rows shown at once while a listing adds them (tests show each row as it comes).
    void SetBatchRows(int rows) { m_nBatchRows = qMax(1, rows); }
    void SetRowImages(QList<QIcon> images) { m_rowImages = std::move(images); }
    void SetHeaderImages(QList<QIcon> images) { m_headerImages = std::move(images); }
    const QList<GridColumn>& Columns() const { return m_columns; }

    // CGridTarget
    int GetColumnCount() const override { return int(m_columns.size()); }
    CGridRow* AddRow(std::unique_ptr<CGridRow> row, bool redraw) override;
    void ReplaceRowItem(CGridRow& row, int index, std::unique_ptr<CGridCell> cell, bool redraw) override;
    void AdjustLayout() override { ShowPendingRows(); }

    // Rows taken, shown or not yet.
    int GetRowCount() const { return int(m_rows.size()); }
    // Shows the rows still waiting in the batch.
    void ShowPendingRows();
    void RemoveAllRows();
    // The row at a model row; null outside.
    CGridRow* RowAt(int row) const;
    int RowOf(const CGridRow* row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QIcon RowImage(int image) const;

    QList<GridColumn> m_columns;
    QList<QIcon> m_rowImages;
    QList<QIcon> m_headerImages;
    std::vector<std::unique_ptr<CGridRow>> m_rows;
    int m_nShownRows = 0;
    int m_nBatchRows = kBatchRows;
    QBasicTimer m_batchTimer;
};
