#include "ClusterInfo.h"
#include "CompanyDatabase.h"
#include "ChtColumns.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "DataPacketReader.h"
#include "DemoData.h"
#include "QtSqlStreamer.h"
#include "ResultStreamer.h"
#include "rdmConsultaCHT.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

// GetConsultaCHT over the 100,000 CHTs of the large demo data, every status
// and the whole date range, so the packet holds every row (about 40 MB): the
// whole call, and the native and the Qt row readers alone. SQLite always;
// PostgreSQL too when COT_PG_INFO names a running test cluster.
namespace {

using DatabaseGetter = std::function<QSqlDatabase &()>;

QList<Variant> everyCht()
{
    return {Variant(QStringLiteral("T")), Variant(QStringLiteral("T")), Variant(QStringLiteral("_P_A_R_N_")),
            Variant(TDateTime::fromDate(QDate(2020, 1, 1))), Variant(TDateTime::fromDate(QDate(2030, 12, 31)))};
}

void fill(QSqlDatabase &database)
{
    CompanyDatabase::createSchema(database);
    DemoData::generate(database, DemoDataSizes::large());
}

QSqlDatabase &largeSqlite()
{
    static QTemporaryDir folder;
    static QSqlDatabase database = [] {
        DatabaseSettings settings;
        settings.driver = QStringLiteral("sqlite");
        settings.path = folder.filePath(QStringLiteral("large.db"));
        QSqlDatabase opened = CompanyDatabase::open(settings, QStringLiteral("bench-sqlite"));
        fill(opened);
        return opened;
    }();
    return database;
}

// A schema of its own in the cluster's database, made afresh for each run.
QSqlDatabase &largePostgres()
{
    static QSqlDatabase database = [] {
        QSqlDatabase opened = CompanyDatabase::open(ClusterInfo::read(qEnvironmentVariable("COT_PG_INFO")),
                                                    QStringLiteral("bench-postgres"));
        QSqlQuery(opened).exec(QStringLiteral("SET client_min_messages TO warning"));
        QSqlQuery(opened).exec(QStringLiteral("DROP SCHEMA IF EXISTS bench_consultacht CASCADE"));
        QSqlQuery(opened).exec(QStringLiteral("CREATE SCHEMA bench_consultacht"));
        QSqlQuery(opened).exec(QStringLiteral("SET search_path TO bench_consultacht"));
        fill(opened);
        QSqlQuery(opened).exec(QStringLiteral("ANALYZE"));
        return opened;
    }();
    return database;
}

void reportRows(benchmark::State &state, const QByteArray &packet)
{
    const int rows = Wire::DataPacket::Reader(packet).rowCount();
    state.counters["rows"] = rows;
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(packet.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * packet.size());
}

void wholeCall(benchmark::State &state, const DatabaseGetter &database)
{
    rdmConsultaCHT object(database());
    QByteArray packet;
    for (auto _ : state) {
        QList<Variant> args = everyCht();
        packet = object.Invoke(QStringLiteral("GetConsultaCHT"), args).toByteArray();
        benchmark::DoNotOptimize(packet.data());
    }
    reportRows(state, packet);
}

using StreamerFactory = std::function<std::unique_ptr<ResultStreamer>(QSqlDatabase &)>;

void readerAlone(benchmark::State &state, const DatabaseGetter &getDatabase, const StreamerFactory &makeStreamer)
{
    QSqlDatabase &database = getDatabase();
    const ConsultaCHTStatement statement =
        ConsultaCHTStatement::forFilter(ConsultaCHTFilter::fromArguments(everyCht()), {}, {});
    const QList<Wire::DataPacket::Column> &columns = Cht::resultColumns();
    QByteArray packet;
    for (auto _ : state) {
        Wire::DataPacket::Writer writer(columns);
        makeStreamer(database)->stream(statement, columns, writer);
        packet = writer.finish();
        benchmark::DoNotOptimize(packet.data());
    }
    reportRows(state, packet);
}

void registerFor(const std::string &backend, const DatabaseGetter &database)
{
    const auto configure = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    };
    configure(benchmark::RegisterBenchmark(("GetConsultaCHT/" + backend).c_str(), wholeCall, database));
    const StreamerFactory native = [](QSqlDatabase &db) { return ResultStreamer::forDatabase(db); };
    const StreamerFactory qt = [](QSqlDatabase &db) { return std::make_unique<QtSqlStreamer>(db); };
    configure(benchmark::RegisterBenchmark(("NativeReader/" + backend).c_str(), readerAlone, database, native));
    configure(benchmark::RegisterBenchmark(("QtSqlReader/" + backend).c_str(), readerAlone, database, qt));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerFor("SQLite", largeSqlite);
    const QString info = qEnvironmentVariable("COT_PG_INFO");
    if (!info.isEmpty() && ClusterInfo::unavailableReason(info).isEmpty())
        registerFor("PostgreSQL", largePostgres);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
