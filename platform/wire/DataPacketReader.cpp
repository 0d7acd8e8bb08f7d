/*
 * Checks a packet and gives access to its cells without building a tree of them. BodyCheck can go
 * over the bytes while they are still arriving, noting where rows start and each column's longest
 * text. Reader then takes the whole packet, checks header and columns in its constructor, and in
 * readRows() reuses those notes where they match and checks the remaining rows itself. The
 * resulting Table owns the bytes and finds the cells of a row when one is asked for. Both checks
 * share readColumn() and rowEnd(), so they apply the same layout rules.
 */
#include "DataPacketReader.h"

#include "TextLength.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Wire::DataPacket {

namespace {

constexpr qsizetype ColumnHeaderMinimum = 1 + 4 + 1 + 1; // kind, size, name length, one name byte
constexpr int MaxLengthBytes = 5;                         // a LEB128 u32

// Relies on the kinds having consecutive values from String to Float; a kind added outside that
// range would be refused.
bool isKnownKind(quint8 kind)
{
    return kind >= quint8(ColumnKind::String) && kind <= quint8(ColumnKind::Float);
}

bool isNullBit(const char *bitmap, int column)
{
    // Mirrors Writer::addNull(): column index 13 is bit 5 of the second byte.
    return (quint8(bitmap[column / 8]) >> (column % 8)) & 1;
}

qsizetype bitmapSize(qsizetype columns)
{
    // Rounds up to whole bytes: 8 columns take one byte, 9 take two, none take zero.
    return (columns + 7) / 8;
}

double readDouble(const char *at)
{
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads a LEB128 length at `at`; returns false if it runs past `end` or
// exceeds 32 bits.
bool readLength(const char *&at, const char *end, quint64 &length)
{
    length = 0;
    // The bytes 0xAC 0x02 give 44 + (2 << 7) = 300. Five bytes can carry 35 bits, so the sum is
    // kept in 64 and compared with the 32-bit maximum at the end.
    for (int i = 0; i < MaxLengthBytes; ++i) {
        if (at == end)
            return false;
        const quint8 byte = quint8(*at++);
        length |= quint64(byte & 0x7F) << (7 * i);
        if (!(byte & 0x80))
            return length <= std::numeric_limits<quint32>::max();
    }
    return false;
}

// Steps over one non-null cell; text cells leave their bytes in `text`.
bool skipCell(ColumnKind kind, const char *&at, const char *end, QByteArrayView &text)
{
    if (kind != ColumnKind::String) {
        if (end - at < 8)
            return false;
        at += 8;
        return true;
    }
    quint64 length;
    // The length is compared with the bytes left before the pointer moves, so `at` does not pass
    // `end`.
    if (!readLength(at, end, length) || quint64(end - at) < length)
        return false;
    text = QByteArrayView(at, qsizetype(length));
    at += length;
    return true;
}

enum class ColumnFault { None, Cut, UnknownKind, BadSize, NoName, Repeated };

struct ColumnEntry
{
    Column column;
    QByteArray foldedName;
    const char *next = nullptr;
    ColumnFault fault = ColumnFault::None;
};

// The column header at `at`, its name checked against those before it.
ColumnEntry readColumn(const char *at, const char *end, const QSet<QByteArray> &foldedNames)
{
    ColumnEntry entry;
    // The first test makes at[5], the name length, readable; the second asks for the 6 fixed bytes
    // plus the name. Cut means that more bytes could still complete the column, unlike the other
    // faults.
    if (end - at < ColumnHeaderMinimum || end - at < ColumnHeaderMinimum - 1 + quint8(at[5])) {
        entry.fault = ColumnFault::Cut;
        return entry;
    }
    const quint8 kind = quint8(at[0]);
    const quint32 size = qFromLittleEndian<quint32>(at + 1);
    entry.column = Column{QByteArray(at + 6, quint8(at[5])), ColumnKind(kind), int(size)};
    entry.next = at + 6 + entry.column.name.size();
    // Names are compared in lower case, so two that differ just in the case of ASCII letters count
    // as repeated.
    entry.foldedName = entry.column.name.toLower();
    // The entry is filled in before the faults are looked for, so that the caller's message can
    // give the name and kind.
    if (!isKnownKind(kind))
        entry.fault = ColumnFault::UnknownKind;
    else if (size > quint32(std::numeric_limits<int>::max()))
        entry.fault = ColumnFault::BadSize;
    else if (entry.column.name.isEmpty())
        entry.fault = ColumnFault::NoName;
    else if (foldedNames.contains(entry.foldedName))
        entry.fault = ColumnFault::Repeated;
    return entry;
}

// Where the row at `at` ends, or null when it runs past `end` (a text length
// past 32 bits reads the same). Raises for a fault that no byte after `end`
// could mend. longestText, if given, keeps each column's most code points.
const char *rowEnd(const char *at, const char *end, int row, const QList<Column> &columns,
                   const QList<int> &textLimits, qsizetype *longestText)
{
    const qsizetype nullBytes = bitmapSize(columns.size());
    if (end - at < nullBytes)
        return nullptr;
    const char *bitmap = at;
    // The bitmap's unused high bits must be clear. With 10 columns it has 2 bytes and 6 spare
    // bits, so the last byte shifted right by 2 has to be zero.
    const int spareBits = int(nullBytes * 8 - columns.size());
    if (spareBits && quint8(bitmap[nullBytes - 1]) >> (8 - spareBits))
        throw EDataPacket(QStringLiteral("A linha %1 do pacote de dados marca colunas que não existem.").arg(row + 1));
    at += nullBytes;
    for (int c = 0; c < columns.size(); ++c) {
        if (isNullBit(bitmap, c))
            continue;
        QByteArrayView text;
        // A null return may just mean that the row has not fully arrived; faults that more bytes
        // cannot cure are thrown instead.
        if (!skipCell(columns[c].kind, at, end, text))
            return nullptr;
        // Code points never outnumber bytes: only a text longer in bytes than
        // the longest so far, or than its limit, needs its code points counted.
        if (longestText && text.size() > longestText[c])
            longestText[c] = std::max(longestText[c], TextLength::of(text));
        const int limit = textLimits.isEmpty() ? -1 : textLimits[c];
        // With a limit of 5, "ação" has 6 bytes and is counted, but its 4 characters pass.
        if (limit >= 0 && text.size() > limit) {
            const qsizetype characters = TextLength::of(text);
            if (characters > limit)
                throw EDataPacket(QStringLiteral("O texto da coluna \"%1\" na linha %2 tem %3 caracteres, "
                                                 "mais que os %4 do campo.")
                                      .arg(QString::fromUtf8(columns[c].name)).arg(row + 1).arg(characters).arg(limit));
        }
    }
    return at;
}

} // namespace

void BodyCheck::advance(QByteArrayView packet)
{
    // These are two separate tests because the call that completes the columns can go straight on
    // to the rows.
    if (m_stage == Stage::Columns)
        readColumns(packet, Cut::Wait);
    if (m_stage == Stage::Rows && packet.size() >= m_retryAt)
        readRows(packet);
}

void BodyCheck::finish(QByteArrayView packet)
{
    // No more bytes will come, so an incomplete column now ends the column list instead of
    // waiting.
    if (m_stage == Stage::Columns)
        readColumns(packet, Cut::Ends);
    // The retry threshold is left out here, so rows that came in since the last attempt are still
    // read.
    if (m_stage == Stage::Rows)
        readRows(packet);
    m_stage = Stage::Done;
}

void BodyCheck::readColumns(QByteArrayView packet, Cut cut)
{
    const char *begin = packet.data();
    // The header's column count is not used: columns are read until the bytes no longer form one.
    // A first row with no nulls, for example, starts with a zero byte, which is no known kind. The
    // end found this way is an inference, so Reader::checkedBefore() compares it with the header's
    // count.
    while (m_columns.size() < std::numeric_limits<quint16>::max()) {
        ColumnEntry entry = readColumn(begin + m_at, begin + packet.size(), m_names);
        // A column or the first row: the next bytes tell, if any come.
        if (entry.fault == ColumnFault::Cut && cut == Cut::Wait)
            return;
        if (entry.fault != ColumnFault::None)
            break;
        m_names.insert(entry.foldedName);
        m_columns.append(std::move(entry.column));
        m_at = entry.next - begin;
    }
    // Without a column there are no rows to check, and result() stays null.
    if (m_columns.isEmpty()) {
        m_stage = Stage::Done;
        return;
    }
    m_found = std::make_shared<RowsChecked>();
    m_found->columnCount = int(m_columns.size());
    // Offsets are counted from the start of the packet, so they remain right when the growing
    // buffer moves between calls.
    m_found->rowsAt = m_found->checkedTo = m_at;
    m_found->longestText.assign(size_t(m_columns.size()), 0);
    m_stage = Stage::Rows;
}

void BodyCheck::readRows(QByteArrayView packet)
{
    RowsChecked &found = *m_found;
    const char *begin = packet.data();
    const char *end = begin + packet.size();
    try {
        while (const char *next = rowEnd(begin + found.checkedTo, end, int(found.rowStarts.size()), m_columns, {},
                                         found.longestText.data())) {
            // A row is recorded once it is complete, so checkedTo is the end of the last good row
            // and the start of the next.
            found.rowStarts.push_back(found.checkedTo);
            found.checkedTo = next - begin;
        }
    } catch (const EDataPacket &) {
        // The error is dropped here and the rows before it are kept; Reader reaches the faulty row
        // in its own check and raises the message there.
        m_stage = Stage::Done;
        return;
    }
    // Waits until the unfinished tail has doubled. With checkedTo at 1000 and 1500 bytes present,
    // the next attempt comes at 2000, so a long row arriving in small pieces is not read again
    // from its start for each of them.
    m_retryAt = found.checkedTo + 2 * (packet.size() - found.checkedTo);
}

std::shared_ptr<const RowsChecked> BodyCheck::result() const
{
    return m_found;
}

void Table::findCells(int row) const
{
    const char *begin = m_bytes.constData();
    const char *end = begin + m_bytes.size();
    // Cells have no fixed width, so finding one means stepping over those before it. The offsets
    // of the last row visited are kept, and reading its other cells needs no second walk.
    const char *bitmap = begin + m_rowStarts[size_t(row)];
    const char *at = bitmap + bitmapSize(m_columns.size());
    m_cellStarts.resize(size_t(m_columns.size()));
    QByteArrayView text;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (isNullBit(bitmap, c)) {
            // Offsets are never negative, so -1 can stand for null.
            m_cellStarts[size_t(c)] = -1;
            continue;
        }
        m_cellStarts[size_t(c)] = at - begin;
        // The result is not tested, because the rows in m_rowStarts have already passed rowEnd().
        skipCell(m_columns[c].kind, at, end, text);
    }
    m_foundRow = row;
}

Cell Table::cell(int row, int column) const
{
    // Although const, this replaces the cached row, so threads must not share one Table without
    // locking.
    if (row != m_foundRow)
        findCells(row);
    Cell cell;
    const qsizetype start = m_cellStarts[size_t(column)];
    if (start < 0)
        return cell;
    cell.isNull = false;
    const char *at = m_bytes.constData() + start;
    // The text is a view into the table's bytes, not a copy, and is valid while those bytes exist.
    if (m_columns[column].kind == ColumnKind::String)
        skipCell(ColumnKind::String, at, m_bytes.constData() + m_bytes.size(), cell.utf8);
    else
        cell.number = readDouble(at);
    return cell;
}

Reader::Reader(QByteArray packet)
{
    m_table.m_bytes = std::move(packet);
    const QByteArray &bytes = m_table.m_bytes;
    // Comes first, as the reads at fixed offsets below need all 12 bytes.
    if (bytes.size() < HeaderSize)
        throw EDataPacket(QStringLiteral("O pacote de dados está truncado no cabeçalho."));
    if (std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        throw EDataPacket(QStringLiteral("Os dados recebidos não são um pacote de dados."));
    const quint16 version = qFromLittleEndian<quint16>(bytes.constData() + 4);
    if (version != FormatVersion)
        throw EDataPacket(QStringLiteral("Versão %1 do pacote de dados não suportada.").arg(version));
    readColumns();
    const quint32 rows = qFromLittleEndian<quint32>(bytes.constData() + 8);
    const qsizetype remaining = bytes.size() - m_rowsAt;
    // A row takes at least its null bitmap. With 10 columns that is 2 bytes, so 100 remaining
    // bytes hold at most 50 rows. This bounds the memory readRows() reserves from the announced
    // count.
    const qsizetype rowMinimum = bitmapSize(m_table.m_columns.size());
    if (rows > quint32(std::numeric_limits<int>::max()) || (rows > 0 && rowMinimum == 0)
        || qsizetype(rows) > remaining / std::max<qsizetype>(rowMinimum, 1))
        throw EDataPacket(QStringLiteral("O pacote de dados anuncia %1 linhas, mais do que contém.").arg(rows));
    m_rowCount = int(rows);
}

void Reader::readColumns()
{
    const QByteArray &bytes = m_table.m_bytes;
    const quint16 count = qFromLittleEndian<quint16>(bytes.constData() + 6);
    // A column header takes at least 7 bytes, so 70 bytes after the header allow at most 10
    // columns; a false count is refused before anything is reserved for it.
    if (count > (bytes.size() - HeaderSize) / ColumnHeaderMinimum)
        throw EDataPacket(QStringLiteral("O pacote de dados anuncia %1 colunas, mais do que contém.").arg(count));
    m_table.m_columns.reserve(count);
    QSet<QByteArray> seen;
    const char *at = bytes.constData() + HeaderSize;
    const char *end = bytes.constData() + bytes.size();
    for (int i = 0; i < count; ++i) {
        ColumnEntry entry = readColumn(at, end, seen);
        const QString name = QString::fromUtf8(entry.column.name);
        switch (entry.fault) {
        case ColumnFault::None:
            break;
        case ColumnFault::Cut:
            throw EDataPacket(QStringLiteral("O pacote de dados está truncado na coluna %1.").arg(i + 1));
        case ColumnFault::UnknownKind:
            throw EDataPacket(QStringLiteral("A coluna \"%1\" do pacote de dados é de um tipo desconhecido (%2).")
                                  .arg(name).arg(quint8(entry.column.kind)));
        case ColumnFault::BadSize:
            throw EDataPacket(QStringLiteral("A coluna \"%1\" do pacote de dados tem tamanho inválido.").arg(name));
        case ColumnFault::NoName:
            throw EDataPacket(QStringLiteral("A coluna %1 do pacote de dados não tem nome.").arg(i + 1));
        case ColumnFault::Repeated:
            throw EDataPacket(QStringLiteral("A coluna \"%1\" aparece mais de uma vez no pacote de dados.").arg(name));
        }
        seen.insert(entry.foldedName);
        m_table.m_columns.append(std::move(entry.column));
        at = entry.next;
    }
    // The rows start right after the last column header.
    m_rowsAt = at - bytes.constData();
}

QByteArrayView Reader::columnHeaders() const
{
    // A view into the packet, to be taken before readRows(), which moves the bytes out of the
    // reader.
    return QByteArrayView(m_table.m_bytes).sliced(HeaderSize, m_rowsAt - HeaderSize);
}

Table Reader::readRows(const QList<int> &textLimits, const ByteArrayNotes *notes)
{
    // An empty list means no limits; otherwise there is one for each column, and a negative one
    // leaves its column unlimited.
    if (!textLimits.isEmpty() && textLimits.size() != m_table.m_columns.size())
        throw EDataPacket(QStringLiteral("Limites de texto não correspondem às colunas do pacote de dados."));
    m_table.m_rowStarts.reserve(size_t(m_rowCount));
    qsizetype at = m_rowsAt;
    int row = 0;
    if (const RowsChecked *checked = checkedBefore(notes, textLimits)) {
        // If the header announces 100 rows and 80 were checked, the loop below goes on at row 80
        // from checkedTo. If more were checked than announced, the extra ones are left out and
        // their bytes are reported as trailing.
        row = int(std::min<qsizetype>(m_rowCount, qsizetype(checked->rowStarts.size())));
        m_table.m_rowStarts.assign(checked->rowStarts.begin(), checked->rowStarts.begin() + row);
        at = size_t(row) < checked->rowStarts.size() ? checked->rowStarts[size_t(row)] : checked->checkedTo;
    }
    for (; row < m_rowCount; ++row) {
        m_table.m_rowStarts.push_back(at);
        at = checkRow(at, row, textLimits);
    }
    // The rows must end exactly where the packet does.
    if (at != m_table.m_bytes.size())
        throw EDataPacket(QStringLiteral("O pacote de dados tem %1 bytes após a última linha.")
                              .arg(m_table.m_bytes.size() - at));
    // The table leaves with the bytes and the reader keeps an empty one, so this can be called
    // once per packet.
    return std::exchange(m_table, Table());
}

// The check made as the bytes came, if it read them with these columns and
// no text it saw breaks a limit; one that does is refused by a check of
// every row, which names it.
const RowsChecked *Reader::checkedBefore(const ByteArrayNotes *notes, const QList<int> &textLimits) const
{
    // The cast gives null both for absent notes and for notes of another type, and all rows are
    // then checked here.
    const auto *checked = dynamic_cast<const RowsChecked *>(notes);
    // The same column count and the same row offset show that the inferred end of the columns was
    // right; the size test keeps the noted offsets within this packet.
    if (!checked || checked->columnCount != m_table.m_columns.size() || checked->rowsAt != m_rowsAt
        || checked->checkedTo > m_table.m_bytes.size())
        return nullptr;
    for (qsizetype c = 0; c < textLimits.size(); ++c)
        if (textLimits[c] >= 0 && checked->longestText[size_t(c)] > textLimits[c])
            return nullptr;
    return checked;
}

qsizetype Reader::checkRow(qsizetype offset, int row, const QList<int> &textLimits) const
{
    const char *begin = m_table.m_bytes.constData();
    // No longest texts are gathered here, since the limits are applied directly.
    const char *next = rowEnd(begin + offset, begin + m_table.m_bytes.size(), row, m_table.m_columns, textLimits, nullptr);
    // The packet is complete by now, so a row that runs past the end is an error rather than a
    // reason to wait.
    if (!next)
        truncated(row);
    return next - begin;
}

void Reader::truncated(int row) const
{
    throw EDataPacket(QStringLiteral("O pacote de dados está truncado na linha %1.").arg(row + 1));
}

} // namespace Wire::DataPacket
