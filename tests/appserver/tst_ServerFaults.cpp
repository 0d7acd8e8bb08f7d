#include "AppServerProcess.h"
#include "CompanyTestDatabase.h"
#include "WireTestClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What goes wrong around a real appserver in service: its database file
// damaged or moved, its database server restarted or slow, hostile keys,
// clients that stop reading, a stop in the middle of a call. Each fault is
// answered clearly, once, and the server goes on, on each database it
// concerns.
using Kind = CompanyTestDatabase::Kind;

namespace {

const QString object = QStringLiteral("Cot09900.rdmConsultaCHT");

double ole(int year, int month, int day)
{
    return TDateTime::fromDate(QDate(year, month, day)).Val;
}

// GetConsultaCHT as the client library sends it: every argument by reference.
QByteArray consulta(const QString &clientes, const char *situacao, double from, double to)
{
    return Wire::encodeFrame(Wire::Call{object,
                                        QStringLiteral("GetConsultaCHT"),
                                        {{Variant(clientes), true},
                                         {Variant(QStringLiteral("T")), true},
                                         {Variant(QString::fromLatin1(situacao)), true},
                                         {Variant(TDateTime(from)), true},
                                         {Variant(TDateTime(to)), true}}});
}

// The pending CHTs of the small database: 00001, 00003, 00006.
const QByteArray goodCall = consulta(QStringLiteral("T"), "_P_", ole(2024, 3, 11), ole(2024, 3, 14));

qint64 rowsOf(const Wire::Message &answer)
{
    if (auto error = std::get_if<Wire::ErrorReply>(&answer))
        throw std::runtime_error("error answer: " + error->message.toStdString());
    const QByteArray packet = std::get<DispatchResult>(answer).result.toByteArray();
    return packet.size() < 12 ? -1 : qFromLittleEndian<quint32>(packet.constData() + 8);
}

std::string errorOf(const Wire::Message &answer)
{
    auto error = std::get_if<Wire::ErrorReply>(&answer);
    return error ? error->message.toStdString() : std::string("(not an error answer)");
}

QString kindName(Kind kind)
{
    return kind == Kind::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// The database of one test and what a fault case did to it.
struct Scene
{
    CompanyTestDatabase &database;
    QByteArray savedFile;

    QString path() const { return database.settings().path; }
};

struct FaultCase
{
    const char *name;
    QList<Kind> kinds; // the databases it concerns
    QStringList serverOptions;
    std::function<void(Scene &)> provoke;
    QByteArray call; // the call that meets the fault
    const char *expectedError;
    std::function<void(Scene &)> check; // after the failed call
    std::function<void(Scene &)> repair;
};

void truncateFile(Scene &scene)
{
    QFile file(scene.path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    scene.savedFile = file.readAll();
    ASSERT_TRUE(file.resize(0));
}

void restoreFile(Scene &scene)
{
    QFile file(scene.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(scene.savedFile);
}

const FaultCase faultCases[] = {
    {"truncatedSqliteFile", {Kind::SQLite}, {}, truncateFile, goodCall, "Falha na consulta de CHT", {}, restoreFile},
    {"sqliteFileRenamedAway",
     {Kind::SQLite},
     {},
     [](Scene &scene) { ASSERT_TRUE(QFile::rename(scene.path(), scene.path() + ".away")); },
     goodCall,
     "O arquivo do banco de dados SQLite não existe",
     [](Scene &scene) { EXPECT_FALSE(QFile::exists(scene.path())) << "the server made a new, empty file"; },
     [](Scene &scene) { ASSERT_TRUE(QFile::rename(scene.path() + ".away", scene.path())); }},
    {"nulInAKey",
     {Kind::SQLite, Kind::PostgreSQL},
     {},
     {},
     consulta(QStringLiteral("'A") + QChar(0) + QStringLiteral("B'"), "_P_", ole(2024, 3, 11), ole(2024, 3, 14)),
     "a chave da posição 1 contém um caractere nulo",
     {},
     {}},
    {"lockHeldPastTheStatementTimeOut",
     {Kind::SQLite, Kind::PostgreSQL},
     {"--statement-timeout-ms", "300"},
     [](Scene &scene) { scene.database.holdLock(); },
     goodCall,
     "tempo limite",
     {},
     [](Scene &scene) { scene.database.releaseLock(); }},
};

struct FaultRow
{
    Kind kind;
    const FaultCase *fault;
};

void PrintTo(const FaultRow &row, std::ostream *out)
{
    *out << kindName(row.kind).toStdString() << ' ' << row.fault->name;
}

std::vector<FaultRow> faultRows()
{
    std::vector<FaultRow> rows;
    for (const FaultCase &fault : faultCases)
        for (Kind kind : fault.kinds)
            rows.push_back({kind, &fault});
    return rows;
}

class ServerFault : public testing::TestWithParam<FaultRow>
{
protected:
    void SetUp() override
    {
        if (const QString reason = CompanyTestDatabase::unavailableReason(GetParam().kind); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

TEST_P(ServerFault, IsAnsweredOnceClearlyAndTheServerGoesOn)
{
    const FaultCase &fault = *GetParam().fault;
    CompanyTestDatabase database(GetParam().kind);
    Scene scene{database, {}};
    AppServerProcess server(database.serverArguments() + fault.serverOptions);
    WireTestClient client(server.port());
    client.send(goodCall);
    ASSERT_EQ(rowsOf(client.receive()), 3);

    if (fault.provoke)
        fault.provoke(scene);
    client.send(fault.call);
    EXPECT_NE(errorOf(client.receive(10'000)).find(fault.expectedError), std::string::npos);
    if (fault.check)
        fault.check(scene);
    if (fault.repair)
        fault.repair(scene);

    client.send(goodCall);
    EXPECT_EQ(rowsOf(client.receive()), 3);
    WireTestClient other(server.port());
    other.send(goodCall);
    EXPECT_EQ(rowsOf(other.receive()), 3);
    EXPECT_TRUE(server.terminate()) << server.standardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, testing::ValuesIn(faultRows()),
                         [](const testing::TestParamInfo<FaultRow> &info) {
                             return (kindName(info.param.kind) + u'_' + QLatin1String(info.param.fault->name))
                                 .toStdString();
                         });

class OnBothDatabases : public testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        if (const QString reason = CompanyTestDatabase::unavailableReason(GetParam()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
    }
};

// A call waiting on a lock when the server is told to stop: it gets the grace
// time, then its query is cancelled and the server exits with status 0.
TEST_P(OnBothDatabases, StopCancelsTheCallInFlightAfterTheGraceTime)
{
    CompanyTestDatabase database(GetParam());
    AppServerProcess server(database.serverArguments() << "--shutdown-grace-ms" << "300");
    WireTestClient waiting(server.port());
    WireTestClient idle(server.port());
    idle.send(goodCall);
    ASSERT_EQ(rowsOf(idle.receive()), 3);
    database.holdLock();
    waiting.send(goodCall);
    QThread::msleep(200); // the call is in the database, waiting for the lock

    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(server.terminate(3'000)) << server.standardError().toStdString();
    EXPECT_LT(stopping.elapsed(), 3'000);
    EXPECT_TRUE(idle.closedByServer(1'000));
    try {
        EXPECT_NE(errorOf(waiting.receive(1'000)).find("cancelada"), std::string::npos);
    } catch (const std::runtime_error &) {
        // Or the link closed before the answer went out: no stale answer either way.
    }
    database.releaseLock();
}

INSTANTIATE_TEST_SUITE_P(Faults, OnBothDatabases, testing::Values(Kind::SQLite, Kind::PostgreSQL),
                         [](const auto &info) { return kindName(info.param).toStdString(); });

// The database server restarts under a client that stays connected: the
// connection it had is found closed before the next call, which gets a new
// one and its answer.
TEST(ServerFaults, PostgresRestartedUnderAnOpenConnection)
{
    const QString cluster = qEnvironmentVariable("COT_PG_PRIVATE_INFO");
    if (const QString reason = CompanyTestDatabase::unavailableReason(Kind::PostgreSQL, cluster); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    CompanyTestDatabase database(Kind::PostgreSQL, cluster);
    AppServerProcess server(database.serverArguments());
    WireTestClient client(server.port());
    client.send(goodCall);
    ASSERT_EQ(rowsOf(client.receive()), 3);

    QProcess restart;
    restart.start(QStringLiteral(COT_PG_CLUSTER_SCRIPT), {QStringLiteral("restart"), QFileInfo(cluster).path()});
    ASSERT_TRUE(restart.waitForFinished(60'000));
    ASSERT_EQ(restart.exitCode(), 0) << restart.readAllStandardError().toStdString();

    client.send(goodCall);
    EXPECT_EQ(rowsOf(client.receive(10'000)), 3);
    EXPECT_TRUE(server.terminate()) << server.standardError().toStdString();
}

// Sixteen clients ask for a large answer and never read it; one of them
// sends ten such calls at once. Each costs about one socket buffer, not an
// answer, and the server still answers everyone else. The bound is far
// above what is spent (bench/load measures that) and far below the
// answers' own size, which the server used to hold.
// AddressSanitizer holds freed memory in quarantine, so under it resident
// memory does not tell what the server itself keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryTells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool residentMemoryTells = false;
#else
constexpr bool residentMemoryTells = true;
#endif
#else
constexpr bool residentMemoryTells = true;
#endif

TEST(ServerFaults, ClientsThatStopReadingCostTheirSocketBuffersOnly)
{
    constexpr int stalledClients = 16;
    constexpr qint64 boundKb = 200 * 1024;
    CompanyTestDatabase database(Kind::SQLite);
    database.addLargeChts(10'000, 2'000); // an answer of about 20 MB
    AppServerProcess server(database.serverArguments());
    const QByteArray largeCall = consulta(QStringLiteral("T"), "_P_", ole(2024, 4, 1), ole(2024, 4, 1));
    WireTestClient other(server.port());
    other.send(goodCall);
    ASSERT_EQ(rowsOf(other.receive()), 3);
    const qint64 idleKb = server.residentKb();

    std::vector<std::unique_ptr<WireTestClient>> stalled;
    for (int i = 0; i < stalledClients; ++i) {
        stalled.push_back(std::make_unique<WireTestClient>(server.port()));
        QByteArray calls = largeCall;
        if (i == 0)
            calls = calls.repeated(10);
        stalled.back()->send(calls);
    }
    // Until the server has made what it will make of the answers.
    qint64 highestKb = server.residentKb();
    for (QDeadlineTimer settled(1'000), limit(10'000); !settled.hasExpired() && !limit.hasExpired();) {
        QThread::msleep(100);
        if (const qint64 now = server.residentKb(); now > highestKb + 1024) {
            highestKb = now;
            settled.setRemainingTime(1'000);
        }
    }
    if (residentMemoryTells) {
        EXPECT_LT(highestKb - idleKb, boundKb) << "resident memory grew from " << idleKb << " KiB to " << highestKb;
    }
    other.send(goodCall);
    EXPECT_EQ(rowsOf(other.receive(5'000)), 3);
    stalled.clear();
    EXPECT_TRUE(server.terminate()) << server.standardError().toStdString();
}

} // namespace
