#pragma once

#include "DataPacket.h"

#include <QByteArrayView>

#include <vector>

namespace Wire::DataPacket {

// One cell as the packet holds it: text stays UTF-8 and points into the
// packet, so nothing is converted until a field is read.
struct Cell
{
    bool isNull = true;
    QByteArrayView utf8;
    double number = 0.0;
};

// The rows of a checked packet. It keeps the packet's own bytes (shared, not
// copied) and where each row starts. The cells of the row last read are
// found once, in one step over the row, and kept: readers go row by row and
// read many cells of each, and an offset per cell of every row would add a
// quarter to what the rows take. Not for readers on several threads at once.
class Table
{
public:
    Table() = default;

    const QList<Column> &columns() const { return m_columns; }
    int rowCount() const { return int(m_rowStarts.size()); }
    // row and column must be in range.
    Cell cell(int row, int column) const;

private:
    friend class Reader;

    void findCells(int row) const;

    QByteArray m_bytes;
    QList<Column> m_columns;
    std::vector<qsizetype> m_rowStarts;
    mutable int m_foundRow = -1;
    mutable std::vector<qsizetype> m_cellStarts; // of m_foundRow, per column; -1 for null
};

// Reads a packet in two steps: the constructor checks the header, so the
// caller can match the columns before any row is read; readRows() then checks
// every row. Both raise EDataPacket naming what is wrong, and never allocate
// more than the packet's own size implies.
class Reader
{
public:
    explicit Reader(QByteArray packet);

    const QList<Column> &columns() const { return m_table.m_columns; }
    // The column headers' own bytes: two packets whose headers are the same
    // bytes have the same columns.
    QByteArrayView columnHeaders() const;
    int rowCount() const { return m_rowCount; }

    // textLimits, if given, has one entry per column: a text cell longer than
    // its column's limit in code points (when the limit is not negative) is
    // refused. The reader is spent afterwards.
    Table readRows(const QList<int> &textLimits = {});

private:
    void readColumns();
    qsizetype checkRow(qsizetype at, int row, const QList<int> &textLimits) const;
    [[noreturn]] void truncated(int row) const;

    Table m_table;
    qsizetype m_rowsAt = 0;
    int m_rowCount = 0;
};

} // namespace Wire::DataPacket
