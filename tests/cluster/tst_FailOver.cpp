#include "ClusterScript.h"
#include "DataPacketReader.h"
#include "SConnect.h"
#include "SocketErrors.h"
#include "WireTls.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>

// Three appserver instances behind the balancer, on one PostgreSQL with the
// demo data, speaking TLS with client certificates through it. Sixteen
// clients, each with its own filter, call through the balancer in a loop
// while one instance is killed; the instance is then started again and must
// get new clients.
namespace {

const QString object = QStringLiteral("Cot09900.rdmConsultaCHT");
constexpr int clientCount = 16;
constexpr int instanceCount = 3;
constexpr int victim = 2;
constexpr int callsBeforeKill = 20;
constexpr int callsAfterKill = 20;

// A week of CHTs of every situation, a different week for each client, so
// that an answer meant for another client shows as wrong rows.
QList<Variant> filterOf(int client)
{
    const QDate from = QDate(2023, 1, 2).addDays(7 * client);
    return {Variant(QStringLiteral("T")), Variant(QStringLiteral("T")), Variant(QStringLiteral("_P_A_R_N_")),
            Variant(TDateTime::fromDate(from)), Variant(TDateTime::fromDate(from.addDays(6)))};
}

QByteArray consulta(TSocketConnection &connection, int client)
{
    return connection.AppServer().Invoke(QStringLiteral("GetConsultaCHT"), filterOf(client)).toByteArray();
}

// The TLS of a client of the company, made once by the test's own thread.
std::optional<QSslConfiguration> clientTls;

void connectTo(TSocketConnection &connection, const QString &host, int port)
{
    connection.SetServerName(object);
    connection.SetHost(host);
    connection.SetPort(port);
    connection.SetConnectTimeout(2'000);
    connection.SetCallTimeout(5'000);
    connection.SetTls(clientTls);
}

QByteArray directAnswer(int port, int client)
{
    TSocketConnection connection(nullptr);
    connectTo(connection, QStringLiteral("127.0.0.1"), port);
    return consulta(connection, client);
}

struct Tally
{
    std::atomic<int> ok = 0;
    std::atomic<int> okAfterKill = 0;
    int failedClearly = 0;
    int failedUnclearly = 0;
    int wrongRows = 0;
    // Failures that came right after a failure of the same client.
    int failedAgain = 0;
    QStringList errors;
};

// One user's connection, calling until told to stop. A call fails clearly
// when it raises the client library's error with a message for the user
// about the application server.
class LoopingClient
{
public:
    LoopingClient(int index, QByteArray expected) : m_index(index), m_expected(std::move(expected)) {}

    void run(const QString &host, int port, const std::atomic<bool> &stop, const std::atomic<bool> &killed)
    {
        TSocketConnection connection(nullptr);
        connectTo(connection, host, port);
        bool lastFailed = false;
        while (!stop || lastFailed) {
            const bool afterKill = killed;
            try {
                const QByteArray packet = consulta(connection, m_index);
                if (packet != m_expected)
                    ++tally.wrongRows;
                ++tally.ok;
                if (afterKill)
                    ++tally.okAfterKill;
                lastFailed = false;
            } catch (const Exception &error) {
                const bool clear = error.Message().contains(QStringLiteral("servidor de aplicação"));
                ++(clear ? tally.failedClearly : tally.failedUnclearly);
                if (lastFailed)
                    ++tally.failedAgain;
                tally.errors << error.ClassName() + QStringLiteral(": ") + error.Message();
                lastFailed = true;
            }
            if (lastFailed && tally.failedAgain > 0)
                break; // the fault is shown; no point in looping on it
        }
    }

    Tally tally;

private:
    int m_index;
    QByteArray m_expected;
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class FailOver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const QString reason = cluster.start(instanceCount); !reason.isEmpty())
            GTEST_SKIP() << "fail-over test skipped: " << reason.toStdString();
        clientTls = Wire::tlsConfiguration(cluster.clientTls());
    }

    QString stat(int k, const char *column) { return cluster.balancerStats(k).value(QLatin1String(column)); }

    ClusterScript cluster;
};

} // namespace

TEST_F(FailOver, AKilledInstanceCostsOnlyTheCallsInFlightAndComesBackIntoService)
{
    // The rows each client must get: what every instance answers directly.
    std::vector<QByteArray> expected;
    for (int client = 0; client < clientCount; ++client) {
        expected.push_back(directAnswer(cluster.instancePort(1), client));
        const int rows = Wire::DataPacket::Reader(expected.back()).rowCount();
        ASSERT_GT(rows, 0) << "client " << client;
        for (int k = 2; k <= instanceCount; ++k)
            ASSERT_EQ(directAnswer(cluster.instancePort(k), client), expected.back()) << "instance " << k;
        for (int other = 0; other < client; ++other)
            ASSERT_NE(expected[size_t(other)], expected.back()) << "clients " << other << " and " << client;
    }

    // The balancer passes TLS through: a client without it meets the
    // instance's own refusal.
    {
        TSocketConnection plain(nullptr);
        connectTo(plain, cluster.balancerHost(), cluster.balancerPort());
        plain.SetTls(std::nullopt);
        try {
            consulta(plain, 0);
            ADD_FAILURE() << "a client without TLS was served through the balancer";
        } catch (const ERemoteException &refusal) {
            EXPECT_TRUE(refusal.Message().contains(QStringLiteral("exige uma conexão segura (TLS)")))
                << refusal.Message().toStdString();
        }
    }

    std::vector<std::unique_ptr<LoopingClient>> clients;
    std::vector<std::thread> threads;
    std::atomic<bool> stop = false, killed = false;
    const QString host = cluster.balancerHost();
    const int port = cluster.balancerPort();
    for (int i = 0; i < clientCount; ++i) {
        clients.push_back(std::make_unique<LoopingClient>(i, expected[size_t(i)]));
        threads.emplace_back([&, client = clients.back().get()] { client->run(host, port, stop, killed); });
    }
    const auto every = [&](auto condition) {
        return [&, condition] {
            return std::all_of(clients.begin(), clients.end(), [&](const auto &c) { return condition(c->tally); });
        };
    };
    const bool warmedUp = waitUntil(every([](const Tally &t) { return t.ok >= callsBeforeKill; }), 15'000);
    const bool victimServes = waitUntil([&] { return stat(victim, "scur").toInt() > 0; }, 5'000);

    ::kill(pid_t(cluster.instancePid(victim)), SIGKILL);
    killed = true;
    const bool allRecovered = waitUntil(every([](const Tally &t) { return t.okAfterKill >= callsAfterKill; }), 15'000);
    const bool markedDown = waitUntil([&] { return stat(victim, "status").startsWith(QLatin1String("DOWN")); }, 5'000);
    stop = true;
    for (std::thread &thread : threads)
        thread.join();

    int ok = 0, failedClearly = 0, failedUnclearly = 0, wrongRows = 0, failedAgain = 0;
    QStringList errors;
    for (const auto &client : clients) {
        ok += client->tally.ok;
        failedClearly += client->tally.failedClearly;
        failedUnclearly += client->tally.failedUnclearly;
        wrongRows += client->tally.wrongRows;
        failedAgain += client->tally.failedAgain;
        errors += client->tally.errors;
    }
    errors.removeDuplicates();
    std::printf("fail-over: calls ok %d, failed clearly %d, failed unclearly %d, wrong rows %d, "
                "failures right after a failure %d\n",
                ok, failedClearly, failedUnclearly, wrongRows, failedAgain);
    for (const QString &error : errors)
        std::printf("  error seen: %s\n", qPrintable(error));

    ASSERT_TRUE(warmedUp) << "the clients did not get going through the balancer";
    ASSERT_TRUE(victimServes) << "the balancer gave instance " << victim << " no client";
    EXPECT_EQ(wrongRows, 0);
    EXPECT_EQ(failedUnclearly, 0);
    EXPECT_EQ(failedAgain, 0) << "a client's call after a failure failed too";
    EXPECT_GT(failedClearly, 0) << "the kill met no call in progress: nothing was shown";
    EXPECT_TRUE(allRecovered) << "not every client went on calling after the kill";
    EXPECT_TRUE(markedDown) << "the balancer's check did not mark the dead instance down";

    // Back into service: once the check sees it up, new links go to it, the
    // instance with the fewest (its old clients stay where they went).
    cluster.startInstance(victim);
    ASSERT_TRUE(waitUntil([&] { return stat(victim, "status") == QLatin1String("UP"); }, 10'000))
        << "the balancer did not take instance " << victim << " back: " << stat(victim, "status").toStdString();
    const int sessionsBefore = stat(victim, "stot").toInt();
    for (int client = 0; client < 4; ++client) {
        TSocketConnection connection(nullptr);
        connectTo(connection, host, port);
        EXPECT_EQ(consulta(connection, client), expected[size_t(client)]) << "new client " << client;
    }
    const int sessionsAfter = stat(victim, "stot").toInt();
    std::printf("fail-over: instance %d back up, %d new links of 4 went to it\n", victim, sessionsAfter - sessionsBefore);
    EXPECT_GT(sessionsAfter, sessionsBefore) << "the balancer sends the restarted instance no client";
}
