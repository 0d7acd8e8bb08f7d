/*
 * Packs rows into CBOR and gets them back in two ways: decode streams the cells into flat vectors,
 * while parseTreeAndReadEveryValue builds a tree and walks it. The column kinds choose text or
 * number on writing, and the readers go by the type found in the packet. decode and readText share
 * one reader, and both append to the same vectors, so cells stay in packet order with no mark
 * between rows.
 */
#include "CborBaseline.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborValue>
#include <QCborStreamWriter>

namespace CborBaseline {

QByteArray encode(const std::vector<ChtFixture::Row> &rows)
{
    const QList<Wire::DataPacket::Column> columns = ChtFixture::columns();
    QByteArray out;
    QCborStreamWriter writer(&out);
    // Array lengths are written ahead of the items, so a row must append exactly ColumnCount
    // cells, nulls included.
    writer.startArray(quint64(rows.size()));
    for (const ChtFixture::Row &row : rows) {
        writer.startArray(ChtFixture::ColumnCount);
        for (int c = 0; c < ChtFixture::ColumnCount; ++c) {
            if (row.null[size_t(c)])
                writer.appendNull();
            else if (columns[c].kind == Wire::DataPacket::ColumnKind::String)
                writer.appendTextString(row.text[size_t(c)].data(), qsizetype(row.text[size_t(c)].size()));
            else
                writer.append(row.number[size_t(c)]);
        }
        writer.endArray();
    }
    writer.endArray();
    return out;
}

namespace {

void readText(QCborStreamReader &reader, Decoded &decoded)
{
    // Taken before the bytes grow: "ab", null, "c" give offsets 0, -1, 2 over "abc". An empty text
    // still gets a real offset, unlike null.
    decoded.cellOffsets.push_back(decoded.bytes.size());
    // Keeps numbers and cellOffsets the same length, one entry per cell.
    decoded.numbers.push_back(0);
    while (true) {
        const qsizetype chunk = reader.currentStringChunkSize();
        if (chunk < 0)
            break;
        const qsizetype at = decoded.bytes.size();
        decoded.bytes.resize(at + chunk);
        // The end of the string comes as a status other than Ok, with the reader already on the
        // next item. That is why decode calls next() for the other types but not after readText.
        const auto result = reader.readStringChunk(decoded.bytes.data() + at, chunk);
        if (result.status != QCborStreamReader::Ok)
            break;
    }
}

} // namespace

Decoded decode(const QByteArray &packet)
{
    Decoded decoded;
    // The texts cannot outgrow the packet holding them, so one reservation is enough.
    decoded.bytes.reserve(packet.size());
    QCborStreamReader reader(packet);
    reader.enterContainer();
    while (reader.hasNext()) {
        reader.enterContainer();
        while (reader.hasNext()) {
            if (reader.isString()) {
                readText(reader, decoded);
            } else if (reader.isDouble()) {
                decoded.cellOffsets.push_back(-1);
                decoded.numbers.push_back(reader.toDouble());
                reader.next();
            } else {
                decoded.cellOffsets.push_back(-1);
                decoded.numbers.push_back(0);
                reader.next();
            }
        }
        reader.leaveContainer();
    }
    reader.leaveContainer();
    return decoded;
}

Totals parseTreeAndReadEveryValue(const QByteArray &packet)
{
    Totals totals;
    const QCborArray rows = QCborValue::fromCbor(packet).toArray();
    for (const QCborValue &row : rows) {
        for (const QCborValue &cell : row.toArray()) {
            if (cell.isString())
                totals.characters += cell.toString().size();
            else if (cell.isDouble())
                totals.sum += cell.toDouble();
        }
    }
    return totals;
}

} // namespace CborBaseline
