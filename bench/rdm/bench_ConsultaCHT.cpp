/*
 * Times a query from its call to the finished packet, for each database and for two part sizes.
 * main registers the benchmarks with functions that return a database, so a database is created
 * and filled only when a benchmark first asks for it, and then serves both part sizes. readInParts
 * does the timed work and hands its last packet to reportRows, which takes the row count and size
 * from it.
 */
#include "ClusterInfo.h"
#include "CompanyConnection.h"
#include "CompanyDatabase.h"
#include "DataPacketReader.h"
#include "DemoData.h"
#include "OutgoingReply.h"
#include "rdmConsultaCHT.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

// GetConsultaCHT over the 100,000 CHTs of the large demo data, every status
// and the whole date range, so the packet holds every row (about 40 MB):
// read whole, and read in the parts the server sends. SQLite always;
// PostgreSQL too when COT_PG_INFO names a running test cluster.
namespace {

using DatabaseGetter = std::function<QSqlDatabase &()>;

// The values go by position, so their order has to match what GetConsultaCHT reads.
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
    // Declared before the database: statics are destroyed in reverse order, so the handle goes
    // before the folder with its file is deleted.
    static QTemporaryDir folder;
    static QSqlDatabase database = [] {
        DatabaseSettings settings;
        settings.driver = QStringLiteral("sqlite");
        settings.path = folder.filePath(QStringLiteral("large.db"));
        QSqlDatabase opened = CompanyDatabase::open(settings, QStringLiteral("bench-sqlite"), CompanyDatabase::Access::Create);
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
        // Keeps the server from sending notices, such as those for each object the cascade drops.
        QSqlQuery(opened).exec(QStringLiteral("SET client_min_messages TO warning"));
        QSqlQuery(opened).exec(QStringLiteral("DROP SCHEMA IF EXISTS bench_consultacht CASCADE"));
        QSqlQuery(opened).exec(QStringLiteral("CREATE SCHEMA bench_consultacht"));
        // Makes unqualified table names resolve to the new schema. The setting belongs to the
        // session, so filling and reading must use this same connection.
        QSqlQuery(opened).exec(QStringLiteral("SET search_path TO bench_consultacht"));
        fill(opened);
        // Gives the planner statistics on the rows just loaded, without waiting for the server to
        // gather them by itself.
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
    // Decimal megabytes: 40,000,000 bytes show as 40.
    state.counters["MB"] = double(packet.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * packet.size());
}

void readInParts(benchmark::State &state, const DatabaseGetter &database, qsizetype partSize)
{
    // Adopted once, ahead of the loop, so neither filling the database nor this step is timed.
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(database());
    QByteArray packet;
    for (auto _ : state) {
        // The query is called again in each iteration, so its running time counts along with the
        // reading. The packet outlives the loop for reportRows.
        packet = ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(*connection, everyCht()), partSize);
        benchmark::DoNotOptimize(packet.data());
    }
    reportRows(state, packet);
}

void registerFor(const std::string &backend, const DatabaseGetter &database)
{
    const auto configure = [](benchmark::internal::Benchmark *b) {
        // Wall time, because waiting for a database server uses no CPU time in this process. Each
        // benchmark runs for at least 2 s to steady the figures.
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
    };
    // A part may hold 1,073,741,824 bytes here, far above the packet's 40 MB or so, so it all fits
    // in one part.
    configure(benchmark::RegisterBenchmark(("GetConsultaCHT/" + backend + "/whole").c_str(), readInParts, database,
                                           qsizetype(1) << 30));
    configure(benchmark::RegisterBenchmark(("GetConsultaCHT/" + backend + "/parts").c_str(), readInParts, database,
                                           OutgoingReply::partSize));
}

} // namespace

int main(int argc, char **argv)
{
    CompanyConnection::configureProcess();
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv; whatever is left over counts as unrecognized and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerFor("SQLite", largeSqlite);
    const QString info = qEnvironmentVariable("COT_PG_INFO");
    // With the variable unset, or a reason given why the cluster cannot be used, only SQLite is
    // measured and the run still succeeds.
    if (!info.isEmpty() && ClusterInfo::unavailableReason(info).isEmpty())
        registerFor("PostgreSQL", largePostgres);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
