#pragma once

#include "DataPacket.h"
#include "Variant.h"

#include <QByteArrayView>
#include <QSet>

#include <memory>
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

// What BodyCheck found of a packet's rows before its header came: a Reader
// of the whole packet takes the check up where it stopped, once the header
// has shown that the columns were what the check took them to be.
struct RowsChecked : ByteArrayNotes
{
    int columnCount = 0;
    qsizetype rowsAt = 0;             // where the rows begin, after the columns
    std::vector<qsizetype> rowStarts; // of the rows found sound, in order
    qsizetype checkedTo = 0;          // where the last of them ends
    std::vector<qsizetype> longestText; // per column, in code points: text limits are the loader's
};

// Checks a packet's rows while its bytes arrive in order and before its
// header does: a result in parts ends with its first bytes (docs/protocol.md).
// The column count is in that header, so the columns are taken to be as many
// entries after it as read as column headers; the reader of the whole packet
// confirms that, or checks every row itself when it was not so. Nothing is
// raised here: the check stops at a faulty row, which that reader then
// refuses as it would without the check.
class BodyCheck
{
public:
    // `packet` holds room for the header, then every byte received so far;
    // the rows these bytes complete are checked.
    void advance(QByteArrayView packet);
    // The same once the last bytes are in: what they leave cut off is so
    // for good, and what the last cut put off is checked now.
    void finish(QByteArrayView packet);
    // What was found; nothing when no column header came first.
    std::shared_ptr<const RowsChecked> result() const;

private:
    enum class Cut { Wait, Ends };
    void readColumns(QByteArrayView packet, Cut cut);
    void readRows(QByteArrayView packet);

    enum class Stage { Columns, Rows, Done };
    Stage m_stage = Stage::Columns;
    QList<Column> m_columns;
    QSet<QByteArray> m_names;
    qsizetype m_at = HeaderSize;
    // A row cut off by the end of what came is looked at again only once the
    // bytes after its start have doubled, so odd cuts cost linear time.
    qsizetype m_retryAt = 0;
    std::shared_ptr<RowsChecked> m_found;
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
    // refused. The reader is spent afterwards. `notes`, the notes the
    // packet's bytes came with, spare a second look at the rows a BodyCheck
    // of the same columns found sound; the result and what is refused are
    // the same with them and without.
    Table readRows(const QList<int> &textLimits = {}, const ByteArrayNotes *notes = nullptr);

private:
    void readColumns();
    const RowsChecked *checkedBefore(const ByteArrayNotes *notes, const QList<int> &textLimits) const;
    qsizetype checkRow(qsizetype at, int row, const QList<int> &textLimits) const;
    [[noreturn]] void truncated(int row) const;

    Table m_table;
    qsizetype m_rowsAt = 0;
    int m_rowCount = 0;
};

} // namespace Wire::DataPacket
