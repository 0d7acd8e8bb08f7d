#pragma once

#include "SysUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstddef>

// The data packet of a client dataset: the byte array the application server
// returns and TClientDataSet::SetData loads. docs/packet.md defines the layout;
// in short, all integers little-endian:
//
//   "DPKT", u16 version, u16 column count, u32 row count,
//   per column: u8 kind, u32 size, u8 name length, name (UTF-8),
//   per row: a null bitmap (one bit per column, LSB first), then each
//   non-null cell: text as a LEB128 length and UTF-8 bytes, a date-time or
//   a float as an IEEE 754 binary64.
//
// It is written and read in one pass, with no tree of the whole packet.
namespace Wire::DataPacket {

inline constexpr char Magic[4] = {'D', 'P', 'K', 'T'};
inline constexpr quint16 FormatVersion = 1;
inline constexpr qsizetype HeaderSize = 12;
inline constexpr int MaxNameLength = 255;

enum class ColumnKind : quint8 { String = 1, DateTime = 2, Float = 3 };

struct Column
{
    QByteArray name; // UTF-8, 1 to 255 bytes, unique (case-insensitively)
    ColumnKind kind;
    int size; // a text's maximum length in characters; 0 for the other kinds

    friend bool operator==(const Column &, const Column &) = default;
};

// The kind's name as a message names it ("texto", "data e hora", "número").
QString kindName(ColumnKind kind);

// The 12-byte header of a packet of that many columns and rows.
QByteArray header(int columnCount, int rowCount);

// A packet that breaks the layout, or one that cannot be written.
class EDataPacket : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDataPacket"); }
};

// Appends the cells of a packet, in column order, row after row, to a buffer
// of its own. Adding a cell of the wrong kind for its column, or finishing in
// the middle of a row, raises EDataPacket: such a packet would be refused by
// every reader anyway; a writer that raised is to be discarded.
//
// The packet is had either whole, from finish(), or in pieces as it grows,
// so that it need never be held whole: takeBody() hands out the bytes after
// the header written so far, at a row's end, and once the last row is in,
// head() gives the header, whose row count only then is known. The header
// followed by every piece taken, in order, is the packet.
//
// A writer of rows only writes neither header nor column headers: its pieces
// are rows to be put after those of another writer of the same columns
// (a result read in parts by several threads).
class Writer
{
public:
    enum class Layout { Packet, RowsOnly };

    explicit Writer(const QList<Column> &columns, Layout layout = Layout::Packet);

    void addString(const char *utf8, qsizetype length);
    void addString(QByteArrayView utf8) { addString(utf8.data(), utf8.size()); }
    void addDateTime(double oleDate);
    void addFloat(double value);
    void addNull();

    int rowCount() const { return m_rowCount; }
    // What is buffered and not yet taken.
    qsizetype bufferedBytes() const { return m_used; }
    // The complete packet; the writer is spent afterwards. Not after takeBody().
    QByteArray finish();
    // The bytes after the header not taken before; raises in the middle of a row.
    QByteArray takeBody();
    // The header with the rows added so far; not for a writer of rows only.
    QByteArray head() const;

private:
    char *reserve(qsizetype bytes);
    ColumnKind nextCell();
    void beginCell(ColumnKind kind);
    void endCell();
    void putDouble(double value);
    void checkRowEnd() const;

    QList<ColumnKind> m_kinds;
    Layout m_layout;
    QByteArray m_buffer;
    qsizetype m_used = 0;
    qsizetype m_bitmapAt = 0; // offset of the current row's null bitmap
    qsizetype m_bitmapSize = 0;
    int m_column = 0;         // the next cell's column
    int m_rowCount = 0;
    bool m_bodyTaken = false; // the buffer no longer starts with the header
};

} // namespace Wire::DataPacket
