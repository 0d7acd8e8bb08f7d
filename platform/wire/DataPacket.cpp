/*
 * Writes a packet cell by cell into one growing buffer. The constructor lays down the header and
 * column headers, or nothing for rows only; then each add method checks the column's kind, appends
 * its bytes and moves to the next column, a full row raising the row count. The bytes leave
 * through finish() in one block, or through repeated takeBody() calls with head() at the end. Both
 * ways require the last row to be complete.
 */
#include "DataPacket.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Wire::DataPacket {

namespace {

constexpr qsizetype InitialCapacity = 64 * 1024;

template <typename T>
char *putLittleEndian(char *at, T value)
{
    qToLittleEndian(value, at);
    return at + sizeof(T);
}

void checkColumn(const Column &column)
{
    if (column.name.isEmpty() || column.name.size() > MaxNameLength)
        throw EDataPacket(QStringLiteral("O nome da coluna \"%1\" deve ter de 1 a %2 bytes.")
                              .arg(QString::fromUtf8(column.name)).arg(MaxNameLength));
    if (column.size < 0)
        throw EDataPacket(QStringLiteral("A coluna \"%1\" tem tamanho negativo.").arg(QString::fromUtf8(column.name)));
}

} // namespace

QString kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::String: return QStringLiteral("texto");
    case ColumnKind::DateTime: return QStringLiteral("data e hora");
    case ColumnKind::Float: return QStringLiteral("número");
    }
    return QStringLiteral("tipo desconhecido");
}

QByteArray header(int columnCount, int rowCount)
{
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    std::memcpy(bytes.data(), Magic, sizeof Magic);
    // Written field after field: the magic takes bytes 0 to 3, the version 4 and 5, the column
    // count 6 and 7, the row count 8 to 11.
    char *at = putLittleEndian<quint16>(bytes.data() + sizeof Magic, FormatVersion);
    at = putLittleEndian<quint16>(at, quint16(columnCount));
    putLittleEndian<quint32>(at, quint32(rowCount));
    return bytes;
}

Writer::Writer(const QList<Column> &columns, Layout layout)
    : m_layout(layout), m_bitmapSize((columns.size() + 7) / 8)
{
    // The header stores the column count in 16 bits, so a larger count would wrap.
    if (columns.size() > std::numeric_limits<quint16>::max())
        throw EDataPacket(QStringLiteral("Um pacote de dados tem no máximo 65535 colunas."));
    m_buffer.resize(InitialCapacity);
    // The row count is not known yet and goes in as 0; finish() overwrites it.
    if (layout == Layout::Packet)
        std::memcpy(reserve(HeaderSize), header(int(columns.size()), 0).constData(), HeaderSize);
    for (const Column &column : columns) {
        // Names are checked for rows-only writers too, though their column headers are not
        // written. The 255-byte limit lets the name length fit its single byte.
        checkColumn(column);
        m_kinds.append(column.kind);
        if (layout == Layout::RowsOnly)
            continue;
        char *at = reserve(1 + 4 + 1 + column.name.size());
        *at++ = char(column.kind);
        at = putLittleEndian<quint32>(at, quint32(column.size));
        *at++ = char(quint8(column.name.size()));
        std::memcpy(at, column.name.constData(), column.name.size());
    }
}

char *Writer::reserve(qsizetype bytes)
{
    // Doubling keeps the copying small over many cells. The returned pointer holds until the next
    // reserve(), which may move the buffer.
    if (m_used + bytes > m_buffer.size())
        m_buffer.resize(std::max({m_buffer.size() * 2, m_used + bytes, InitialCapacity}));
    char *at = m_buffer.data() + m_used;
    m_used += bytes;
    return at;
}

// A row's null bitmap is reserved, all clear, when its first cell comes.
ColumnKind Writer::nextCell()
{
    if (m_kinds.isEmpty())
        throw EDataPacket(QStringLiteral("Um pacote de dados sem colunas não tem células."));
    if (m_column == 0) {
        if (m_rowCount == std::numeric_limits<int>::max())
            throw EDataPacket(QStringLiteral("O pacote de dados excede o número máximo de linhas."));
        // Kept as an offset rather than a pointer, since later cells of the row may move the
        // buffer before addNull() sets a bit.
        m_bitmapAt = m_used;
        std::memset(reserve(m_bitmapSize), 0, m_bitmapSize);
    }
    return m_kinds.at(m_column);
}

void Writer::beginCell(ColumnKind kind)
{
    const ColumnKind expected = nextCell();
    if (kind != expected)
        throw EDataPacket(QStringLiteral("A coluna %1 do pacote de dados é de %2, não de %3.")
                              .arg(m_column + 1)
                              .arg(kindName(expected), kindName(kind)));
}

void Writer::endCell()
{
    // After the last column the next cell opens a new row, so m_column is 0 exactly between rows.
    if (++m_column == m_kinds.size()) {
        m_column = 0;
        ++m_rowCount;
    }
}

void Writer::addString(const char *utf8, qsizetype length)
{
    beginCell(ColumnKind::String);
    if (length < 0 || quint64(length) > std::numeric_limits<quint32>::max())
        throw EDataPacket(QStringLiteral("Texto de tamanho inválido para o pacote de dados."));
    // Reserves the longest possible length prefix, five bytes of seven bits for a 32-bit value,
    // before the real one is known.
    char *at = reserve(5 + length);
    quint32 rest = quint32(length);
    // Low seven bits go first, with the high bit set while more follow: 300 is written as 0xAC
    // 0x02.
    do {
        const quint8 low = rest & 0x7F;
        rest >>= 7;
        *at++ = char(rest ? low | 0x80 : low);
    } while (rest);
    if (length > 0) // an empty view may have no bytes at all
        std::memcpy(at, utf8, size_t(length));
    // For a text of 300 bytes the prefix took two of the five bytes, so m_used drops by three and
    // the next cell follows directly.
    m_used = (at - m_buffer.constData()) + length; // give back the unused length bytes
    endCell();
}

void Writer::putDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian<quint64>(reserve(8), bits);
}

void Writer::addDateTime(double oleDate)
{
    beginCell(ColumnKind::DateTime);
    putDouble(oleDate);
    endCell();
}

void Writer::addFloat(double value)
{
    beginCell(ColumnKind::Float);
    putDouble(value);
    endCell();
}

void Writer::addNull()
{
    nextCell();
    // A null cell has no bytes besides its bit: column index 10 sets bit 2 of the bitmap's second
    // byte.
    m_buffer[m_bitmapAt + m_column / 8] = char(m_buffer[m_bitmapAt + m_column / 8] | (1 << (m_column % 8)));
    endCell();
}

void Writer::checkRowEnd() const
{
    if (m_column != 0)
        throw EDataPacket(QStringLiteral("A última linha do pacote de dados está incompleta (%1 de %2 células).")
                              .arg(m_column).arg(m_kinds.size()));
}

QByteArray Writer::finish()
{
    checkRowEnd();
    if (m_bodyTaken || m_layout == Layout::RowsOnly)
        throw EDataPacket(QStringLiteral("O pacote de dados já foi entregue em partes."));
    // Byte 8 is where the header's row count starts.
    qToLittleEndian<quint32>(quint32(m_rowCount), m_buffer.data() + 8);
    m_buffer.resize(m_used);
    m_used = 0;
    m_rowCount = 0;
    // Handing the buffer over avoids a copy of the whole packet.
    return std::exchange(m_buffer, QByteArray());
}

QByteArray Writer::takeBody()
{
    checkRowEnd();
    // Copied out at its size, so the buffer, grown once, serves every piece.
    const qsizetype from = !m_bodyTaken && m_layout == Layout::Packet ? HeaderSize : 0;
    // The first piece of a full packet leaves out the 12 header bytes, which head() supplies once
    // the rows are counted; later pieces start at 0 because m_used was reset.
    QByteArray body(m_buffer.constData() + from, m_used - from);
    m_used = 0;
    m_bodyTaken = true;
    return body;
}

QByteArray Writer::head() const
{
    return header(int(m_kinds.size()), m_rowCount);
}

} // namespace Wire::DataPacket
