// Wire::DataPacket::Reader and readRows, with text limits, every cell of the
// table visited; a packet that reads is written again and reads the same.
// The same bytes checked as they would come in parts (BodyCheck) read the
// same, or are refused with the same message.
#include "DataPacketReader.h"
#include "FuzzCheck.h"
#include "FuzzInputs.h"
#include "TextLength.h"

#include <cstdint>
#include <cstring>

using namespace Wire::DataPacket;

namespace {

QList<int> textLimits(const FuzzInputs::Packet &input, const QList<Column> &columns)
{
    QList<int> limits;
    if (input.limits == FuzzInputs::TextLimits::None)
        return limits;
    for (const Column &column : columns)
        limits.append(input.limits == FuzzInputs::TextLimits::Declared ? column.size : input.tightLimit);
    return limits;
}

bool sameCell(const Cell &a, const Cell &b)
{
    return a.isNull == b.isNull && a.utf8 == b.utf8 && std::memcmp(&a.number, &b.number, sizeof a.number) == 0;
}

// Every cell, checked against the packet it came from and the limits.
void visit(const Table &table, const QByteArray &packet, const QList<int> &limits)
{
    const char *begin = packet.constData();
    const char *end = begin + packet.size();
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columns().size(); ++column) {
            const Cell cell = table.cell(row, column);
            if (cell.isNull || table.columns()[column].kind != ColumnKind::String) {
                FUZZ_CHECK(cell.utf8.isEmpty());
                continue;
            }
            FUZZ_CHECK(cell.utf8.data() >= begin && cell.utf8.data() + cell.utf8.size() <= end);
            // The reader's own unit: code points, counted as UTF-8 sequence starts.
            if (!limits.isEmpty() && limits[column] >= 0)
                FUZZ_CHECK(Wire::TextLength::of(cell.utf8) <= limits[column]);
        }
    }
}

QByteArray rewrite(const Table &table)
{
    Writer writer(table.columns());
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columns().size(); ++column) {
            const Cell cell = table.cell(row, column);
            if (cell.isNull)
                writer.addNull();
            else if (table.columns()[column].kind == ColumnKind::String)
                writer.addString(cell.utf8);
            else if (table.columns()[column].kind == ColumnKind::DateTime)
                writer.addDateTime(cell.number);
            else
                writer.addFloat(cell.number);
        }
    }
    return writer.finish();
}

void checkSameTables(const Table &a, const Table &b)
{
    FUZZ_CHECK(a.columns() == b.columns());
    FUZZ_CHECK(a.rowCount() == b.rowCount());
    for (int row = 0; row < a.rowCount(); ++row)
        for (int column = 0; column < a.columns().size(); ++column)
            FUZZ_CHECK(sameCell(a.cell(row, column), b.cell(row, column)));
}

// The body after the header handed over in cuts of `cut` bytes, as parts.
std::shared_ptr<const RowsChecked> checkedInParts(const QByteArray &packet, qsizetype cut)
{
    BodyCheck check;
    for (qsizetype end = HeaderSize + cut; end < packet.size(); end += cut)
        check.advance(QByteArrayView(packet).first(end));
    check.finish(packet);
    return check.result();
}

// The rows read with the notes of a check in parts, against those read without.
void checkInPartsAgrees(const QByteArray &packet, const FuzzInputs::Packet &input, const Table *table,
                        const QString &refusal)
{
    if (packet.size() <= HeaderSize)
        return;
    const std::shared_ptr<const RowsChecked> notes = checkedInParts(packet, input.tightLimit + 1);
    try {
        Reader reader(packet);
        const Table inParts = reader.readRows(textLimits(input, reader.columns()), notes.get());
        FUZZ_CHECK(table);
        checkSameTables(*table, inParts);
    } catch (const EDataPacket &error) {
        FUZZ_CHECK(!table && error.Message() == refusal);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto input = FuzzInputs::Packet::from(QByteArrayView(data, qsizetype(size)));
    // A copy the reader does not share, to tell where each cell points.
    const QByteArray packet(input.packet.constData(), input.packet.size());
    Table table;
    QList<int> limits;
    try {
        Reader reader(packet);
        limits = textLimits(input, reader.columns());
        const int announced = reader.rowCount();
        table = reader.readRows(limits);
        FUZZ_CHECK(table.rowCount() == announced);
    } catch (const EDataPacket &error) {
        checkInPartsAgrees(packet, input, nullptr, error.Message());
        return 0;
    }
    checkInPartsAgrees(packet, input, &table, QString());
    visit(table, packet, limits);

    const QByteArray written = rewrite(table);
    FUZZ_CHECK(written.size() <= packet.size());
    Reader again(written);
    checkSameTables(table, again.readRows(limits));
    return 0;
}
