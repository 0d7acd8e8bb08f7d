#include "CborBaseline.h"
#include "ChtFixture.h"
#include "DataPacketReader.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 100000;

const std::vector<ChtFixture::Row> &sampleRows()
{
    static const std::vector<ChtFixture::Row> rows = ChtFixture::RowGenerator(2024).rows(RowCount);
    return rows;
}

QByteArray encode(const std::vector<ChtFixture::Row> &rows)
{
    Wire::DataPacket::Writer writer(ChtFixture::columns());
    for (const ChtFixture::Row &row : rows)
        ChtFixture::write(row, writer);
    return writer.finish();
}

const QByteArray &samplePacket()
{
    static const QByteArray packet = encode(sampleRows());
    return packet;
}

void setCounters(benchmark::State &state, qsizetype packetBytes)
{
    state.counters["rows/s"] = benchmark::Counter(double(RowCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["packet_bytes"] = double(packetBytes);
}

// What the server does once its rows are fetched.
void BM_EncodeChtRows(benchmark::State &state)
{
    const auto &rows = sampleRows();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray packet = encode(rows);
        size = packet.size();
        benchmark::DoNotOptimize(packet.constData());
    }
    setCounters(state, size);
}
BENCHMARK(BM_EncodeChtRows)->Unit(benchmark::kMillisecond);

// What the client does with the reply: the Data assignment into the 21 fields.
void BM_LoadChtRows(benchmark::State &state)
{
    TComponent owner(nullptr);
    TClientDataSet set(&owner);
    set.SetName(QStringLiteral("cdsConsultaCHT"));
    ChtFixture::declareFields(set);
    const Variant packet(samplePacket());
    for (auto _ : state) {
        set.SetData(packet);
        benchmark::DoNotOptimize(set.RecordCount());
    }
    setCounters(state, samplePacket().size());
}
BENCHMARK(BM_LoadChtRows)->Unit(benchmark::kMillisecond);

// Both ends of one query, as the all-Qt first path was measured.
void BM_EncodeAndLoadChtRows(benchmark::State &state)
{
    TComponent owner(nullptr);
    TClientDataSet set(&owner);
    ChtFixture::declareFields(set);
    const auto &rows = sampleRows();
    for (auto _ : state) {
        set.SetData(Variant(encode(rows)));
        benchmark::DoNotOptimize(set.RecordCount());
    }
    setCounters(state, samplePacket().size());
}
BENCHMARK(BM_EncodeAndLoadChtRows)->Unit(benchmark::kMillisecond);

// The sample rows loaded into the 21 fields.
struct LoadedSet
{
    LoadedSet()
    {
        ChtFixture::declareFields(set);
        set.SetData(Variant(samplePacket()));
    }
    TComponent owner{nullptr};
    TClientDataSet set{&owner};
};

// Every cell of the loaded rows read as a control would show it.
void BM_DisplayTextOfEveryCell(benchmark::State &state)
{
    LoadedSet loaded;
    const TClientDataSet &set = loaded.set;
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int row = 0; row < set.RecordCount(); ++row)
            for (TField *field : set.Fields())
                characters += field->DisplayTextAt(row).size();
        benchmark::DoNotOptimize(characters);
    }
    setCounters(state, samplePacket().size());
}
BENCHMARK(BM_DisplayTextOfEveryCell)->Unit(benchmark::kMillisecond);

// The same texts appended to one buffer, a row at a time, as a writer of a
// file or a listing line can take them.
void BM_DisplayTextOfEveryCellIntoOneBuffer(benchmark::State &state)
{
    LoadedSet loaded;
    const TClientDataSet &set = loaded.set;
    QString line;
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int row = 0; row < set.RecordCount(); ++row) {
            line.truncate(0);
            for (TField *field : set.Fields())
                field->AppendDisplayTextAt(row, line);
            characters += line.size();
        }
        benchmark::DoNotOptimize(characters);
    }
    setCounters(state, samplePacket().size());
}
BENCHMARK(BM_DisplayTextOfEveryCellIntoOneBuffer)->Unit(benchmark::kMillisecond);

// Every value of the rows read through the fields, from the packet as
// received: the Data assignment, then each cell in the field's own type.
// Its peer is BM_CborTreeReadEveryValue.
void BM_FieldsReadEveryValue(benchmark::State &state)
{
    TComponent owner(nullptr);
    TClientDataSet set(&owner);
    ChtFixture::declareFields(set);
    const Variant packet(samplePacket());
    for (auto _ : state) {
        set.SetData(packet);
        CborBaseline::Totals totals;
        for (int row = 0; row < set.RecordCount(); ++row)
            for (const TField *field : set.Fields()) {
                if (field->DataType() == ftString)
                    totals.characters += field->AsStringAt(row).Length();
                else
                    totals.sum += field->AsFloatAt(row);
            }
        benchmark::DoNotOptimize(totals);
    }
    setCounters(state, samplePacket().size());
}
BENCHMARK(BM_FieldsReadEveryValue)->Unit(benchmark::kMillisecond);

void BM_CborTreeReadEveryValue(benchmark::State &state)
{
    const QByteArray packet = CborBaseline::encode(sampleRows());
    for (auto _ : state) {
        const CborBaseline::Totals totals = CborBaseline::parseTreeAndReadEveryValue(packet);
        benchmark::DoNotOptimize(totals);
    }
    setCounters(state, packet.size());
}
BENCHMARK(BM_CborTreeReadEveryValue)->Unit(benchmark::kMillisecond);

void BM_CborEncodeChtRows(benchmark::State &state)
{
    const auto &rows = sampleRows();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray packet = CborBaseline::encode(rows);
        size = packet.size();
        benchmark::DoNotOptimize(packet.constData());
    }
    setCounters(state, size);
}
BENCHMARK(BM_CborEncodeChtRows)->Unit(benchmark::kMillisecond);

void BM_CborDecodeChtRows(benchmark::State &state)
{
    const QByteArray packet = CborBaseline::encode(sampleRows());
    for (auto _ : state) {
        const CborBaseline::Decoded decoded = CborBaseline::decode(packet);
        benchmark::DoNotOptimize(decoded.bytes.constData());
    }
    setCounters(state, packet.size());
}
BENCHMARK(BM_CborDecodeChtRows)->Unit(benchmark::kMillisecond);

} // namespace
