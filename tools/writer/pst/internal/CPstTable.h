#pragma once

#include "CPstBth.h"
#include "CPstHeap.h"

#include <QByteArray>

#include <map>
#include <vector>

class CPstFile;

// A table context: rows of fixed-size cells with a cell-existence bitmap, an index from row id
// to row, and variable-size cells on the table's heap. Rows are only added; a flush writes what
// changed since the last one, so a table of many rows grows at the cost of its last pages.
class CPstTable
{
public:
    // The columns by property tag; the row id and row version columns are added.
    explicit CPstTable(std::vector<quint32> columnTags);

    // values: by tag, in the raw form of CPstPropertyContext (texts UTF-16LE); missing or empty
    // values leave their cell empty.
    void AddRow(quint32 rowId, const std::map<quint32, QByteArray>& values);
    int RowCount() const { return m_rowCount; }

    struct Written
    {
        quint64 bidData = 0;
        quint64 bidSub = 0;
    };
    Written Flush(CPstFile& file);
    // Gives back every block (the table is being replaced).
    void Release(CPstFile& file);

private:
    struct Column
    {
        quint32 tag;
        quint16 offset;
        quint8 size;
        quint8 bit;
    };
    struct RowPage
    {
        QByteArray rows;
        quint64 bid = 0;
        bool dirty = true;
    };

    QByteArray TableInfo(quint32 rowIndexHid, quint32 rowsReference) const;
    quint32 FlushRows(CPstFile& file);

    std::vector<Column> m_columns; // sorted by tag
    int m_rowSize = 0;
    int m_endOf4 = 0, m_endOf2 = 0, m_endOf1 = 0;
    int m_rowsPerPage = 1;
    int m_rowCount = 0;

    CPstHeap m_heap;
    CPstBth m_rowIndex;
    quint32 m_tableInfo = 0;
    std::vector<RowPage> m_pages;
    quint32 m_rowsHid = 0;  // rows on the heap while they are few
    quint64 m_rowsTree = 0; // else in a subnode
    quint64 m_subnodeTree = 0;
    bool m_rowsTreeDirty = false;
};
