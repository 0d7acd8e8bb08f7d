/*
 * Turns packed rows into one sum of text lengths and numbers, by way of a data set's fields or of
 * a CBOR tree. Both benchmarks start from the same generated rows, and their input bytes are ready
 * before the timed loop starts. Loading or parsing is inside the loop, and handing the sum to
 * DoNotOptimize keeps the reads from being dropped.
 */
#include "CborBaseline.h"
#include "ChtFixture.h"
#include "DBClient.h"

#include <QCborArray>
#include <QCborValue>

#include <benchmark/benchmark.h>

// Every value of 100,000 CHT rows, from the bytes to each value in its own
// type: the packet loaded and read through the fields, against the same rows
// in CBOR parsed into a QCborValue tree and walked.
namespace {

constexpr int ReadRowCount = 100000;

const std::vector<ChtFixture::Row> &readRows()
{
    // The fixed seed gives each run the same rows; the static builds them at the first call only.
    static const std::vector<ChtFixture::Row> rows = ChtFixture::RowGenerator(2024).rows(ReadRowCount);
    return rows;
}

const QByteArray &readPacket()
{
    static const QByteArray packet = [] {
        Wire::DataPacket::Writer writer(ChtFixture::columns());
        for (const ChtFixture::Row &row : readRows())
            ChtFixture::write(row, writer);
        return writer.finish();
    }();
    return packet;
}

double valueOf(const TField &field, int row)
{
    if (field.IsNullAt(row))
        return 0;
    switch (field.DataType()) {
    case ftString:
        return field.AsStringAt(row).Length();
    case ftFloat:
        return field.AsFloatAt(row);
    case ftDateTime:
        return field.AsDateTimeAt(row).Val;
    }
    return 0;
}

void BM_ReadEveryValueThroughFields(benchmark::State &state)
{
    TComponent owner(nullptr);
    TClientDataSet set(&owner);
    ChtFixture::declareFields(set);
    const Variant packet(readPacket());
    for (auto _ : state) {
        // Assigned anew in each iteration, so that the cost of loading counts as parsing does on
        // the CBOR side.
        set.SetData(packet);
        double sum = 0;
        for (int row = 0; row < set.RecordCount(); ++row)
            for (const TField *field : set.Fields())
                sum += valueOf(*field, row);
        benchmark::DoNotOptimize(sum);
    }
    // The rate multiplies the rows by the iterations: 10 iterations in 2 s show as 500,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(ReadRowCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadEveryValueThroughFields)->Unit(benchmark::kMillisecond);

void BM_CborValueParseAndWalk(benchmark::State &state)
{
    const QByteArray cbor = CborBaseline::encode(readRows());
    for (auto _ : state) {
        const QCborArray rows = QCborValue::fromCbor(cbor).toArray();
        double sum = 0;
        for (const QCborValue &row : rows)
            for (const QCborValue &value : row.toArray())
                sum += value.isString() ? double(value.toString().size()) : value.toDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows/s"] = benchmark::Counter(double(ReadRowCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CborValueParseAndWalk)->Unit(benchmark::kMillisecond);

} // namespace
