#include "AppServerProcess.h"
#include "ChtFixture.h"
#include "CompanyDatabase.h"
#include "ConsultaCHT.h"
#include "DBClient.h"
#include "DemoData.h"
#include "Forms.h"
#include "NetConnection.h"
#include "Recorders.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// The whole path of one CHT query as the screen runs it: the call over TCP to
// a real appserver process on the 100,000 CHTs of the large demo data (SQLite),
// the server's query and packet, the transfer, the reply check and the load
// into a result set of the 21 fields. COT_E2E_DB names an SQLite file made
// already (cot-demodata) to read instead, COT_E2E_SERVER_ARGS further
// appserver options separated by blanks (--parallel-reads 1).
namespace {

struct LargeServer
{
    QTemporaryDir folder;
    std::unique_ptr<AppServerProcess> process;

    LargeServer()
    {
        const QString given = qEnvironmentVariable("COT_E2E_DB");
        DatabaseSettings settings{QStringLiteral("sqlite"),
                                  given.isEmpty() ? folder.filePath(QStringLiteral("large.db")) : given, {}, 0, {}, {}};
        if (given.isEmpty()) {
            QSqlDatabase database = CompanyDatabase::open(settings, QStringLiteral("bench-e2e"), CompanyDatabase::Access::Create);
            CompanyDatabase::createSchema(database);
            DemoData::generate(database, DemoDataSizes::large());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-e2e"));
        process = std::make_unique<AppServerProcess>(
            QStringList{"--port", "0", "--db-driver", "sqlite", "--db-path", settings.path}
            + qEnvironmentVariable("COT_E2E_SERVER_ARGS").split(u' ', Qt::SkipEmptyParts));
    }
};

void BM_QueryCallOfEveryCht(benchmark::State &state)
{
    static LargeServer server;
    BusyRecorder busy; // no overlay to paint: the figure is the call's own
    TNetConnection connection(nullptr);
    connection.SetServerName(QStringLiteral("Cot09900.rdmConsultaCHT"));
    connection.SetHost(QStringLiteral("127.0.0.1"));
    connection.SetPort(server.process->port());
    TClientDataSet resultSet(nullptr);
    resultSet.SetName(QStringLiteral("cdsConsultaCHT"));
    ChtFixture::declareFields(resultSet);
    TFiltro filtro{"T", "T", "_P_A_R_N_", TDateTime::fromDate(QDate(2000, 1, 1)), TDateTime::fromDate(QDate(2100, 1, 1))};
    ConsultaCHT::SetTarget(&connection, &resultSet);
    for (auto _ : state)
        ConsultaCHT::Executa(filtro);
    ConsultaCHT::ClearTarget(&resultSet);
    state.counters["rows"] = resultSet.RecordCount();
    state.counters["rows/s"] = benchmark::Counter(double(resultSet.RecordCount()) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueryCallOfEveryCht)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Forms::Initialization();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Forms::Finalization();
    return 0;
}
