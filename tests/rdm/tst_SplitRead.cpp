#include "RdmFixture.h"

#include "CompanyDatabase.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "DemoData.h"
#include "rdmConsultaCHT.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>
#include <set>

// A large result read over several connections at once is the result one
// connection reads, byte for byte, on both databases.
namespace {

// Far fewer rows per piece than the fixture has, so every read is cut into
// many pieces; a tie group larger than a piece, so that cuts fall inside it.
constexpr qint64 rowsPerPiece = 7;
constexpr int tiedRows = 25;
const QString tiedAt = QStringLiteral("2024-06-03 10:00:00");

void exec(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
}

struct SplitDatabase
{
    QSqlDatabase database;
    QString skipReason;
    int extraConnections = 0;
};

SplitDatabase &splitDatabase(Backend backend)
{
    static std::map<Backend, SplitDatabase> made;
    auto found = made.find(backend);
    if (found != made.end())
        return found->second;
    OpenedDatabase opened = TestDatabases::openEmpty(backend, QStringLiteral("split"));
    SplitDatabase &split = made[backend];
    split.database = opened.database;
    split.skipReason = opened.skipReason;
    if (!split.skipReason.isEmpty())
        return split;
    CompanyDatabase::createSchema(split.database);
    DemoData::generate(split.database, {20, 8, 5, 400});
    // Some CHTs at one instant: rows equal in DTINCLCHT, ordered by the
    // names and keys after it.
    exec(split.database, QStringLiteral("UPDATE CHT SET DTINCLCHT = '%1' WHERE (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, "
                                        "NRSERVCONT, NRSEQUCHT) IN (SELECT NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, "
                                        "NRSERVCONT, NRSEQUCHT FROM CHT ORDER BY NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, "
                                        "NRSERVCONT, NRSEQUCHT LIMIT %2)")
                             .arg(tiedAt)
                             .arg(tiedRows));
    return split;
}

ServerDatabaseOptions options(int degree, qint64 minRows = 1)
{
    ServerDatabaseOptions options;
    options.parallelReads = {degree, minRows, rowsPerPiece};
    return options;
}

const double longFirst = ole(2023, 1, 1);
const double longLast = ole(2026, 12, 31);

struct SplitCase
{
    const char *name;
    QString clientes, situacao;
    double dtInicial, dtFinal;
    qint64 minRows = 1; // 0: split even a result without rows
};

const SplitCase splitCases[] = {
    {"everything", "T", "_P_A_R_N_", longFirst, longLast},
    {"someStatuses", "T", "_A_R_", longFirst, longLast},
    {"someClients", "'000001','000002','000005'", "_P_A_R_N_", longFirst, longLast},
    {"endsInsideTheTies", "T", "_P_A_R_N_", longFirst, ole(2024, 6, 3)},
    {"nothingInRange", "T", "_P_A_R_N_", ole(1990, 1, 1), ole(1999, 1, 1), 0},
};

class SplitRead : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        SplitDatabase &split = splitDatabase(GetParam());
        if (!split.skipReason.isEmpty())
            GTEST_SKIP() << split.skipReason.toStdString();
        m_database = &split;
    }

    // Further connections to the fixture database, opened as asked for and
    // closed when the stream lets them go.
    rdmConsultaCHT::MoreConnections more(const ServerDatabaseOptions &options)
    {
        return [this, options](int count) {
            ++m_moreCalls;
            std::vector<ParallelConsultaCHTStream::Reader> readers;
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("split-%1").arg(++m_database->extraConnections);
                auto connection = std::shared_ptr<CompanyConnection>(
                    CompanyConnection::adopt(TestDatabases::openAnother(GetParam(), m_database->database, name), options)
                        .release(),
                    [this, name](CompanyConnection *adopted) {
                        --m_extrasHeld;
                        delete adopted;
                        QSqlDatabase::database(name, false).close();
                        QSqlDatabase::removeDatabase(name);
                    });
                ++m_extrasHeld;
                readers.push_back({connection.get(), connection});
            }
            return readers;
        };
    }

    QByteArray read(const QList<Variant> &args, const ServerDatabaseOptions &options, qsizetype partSize = 1 << 20)
    {
        const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database->database, options);
        return ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options)), partSize);
    }

    SplitDatabase *m_database = nullptr;
    int m_moreCalls = 0;
    int m_extrasHeld = 0; // connections handed out and not yet given back
};

TEST_P(SplitRead, everyFilterGivesTheOneConnectionPacket)
{
    for (const SplitCase &c : splitCases) {
        SCOPED_TRACE(c.name);
        const QList<Variant> args = arguments(c.clientes, "T", c.situacao, c.dtInicial, c.dtFinal);
        const QByteArray whole = read(args, options(1));
        EXPECT_EQ(read(args, options(3, c.minRows)), whole);
        EXPECT_EQ(read(args, options(2, c.minRows), 100), whole);
    }
    // Cut it was: the split reads asked for connections.
    EXPECT_EQ(m_moreCalls, 2 * int(std::size(splitCases)));
    EXPECT_EQ(RdmFixture::decode(read(arguments("T", "T", "_P_A_R_N_", longFirst, longLast), options(1))).rowCount(),
              400);
}

// The fixture does what the test above relies on: cuts fall inside the
// tie, where equal points make empty pieces.
TEST_P(SplitRead, cutsFallInsideTiesAndMakeEmptyPieces)
{
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database->database, options(3));
    const ConsultaCHTFilter filter =
        ConsultaCHTFilter::fromArguments(arguments("T", "T", "_P_A_R_N_", longFirst, longLast));
    const ConsultaCHTStatement::SampledQuery sampled =
        ConsultaCHTStatement::splitPoints(filter, connection->dialect(), rowsPerPiece);
    const QList<QByteArray> points = connection->texts(sampled.query, sampled.every);
    EXPECT_EQ(points.size(), 400 / rowsPerPiece);
    const std::set<QByteArray> distinct(points.begin(), points.end());
    EXPECT_GE(points.size() - qsizetype(distinct.size()), tiedRows / rowsPerPiece - 1);
    EXPECT_EQ(std::count(points.begin(), points.end(), tiedAt.toUtf8()), tiedRows / rowsPerPiece);
}

TEST_P(SplitRead, smallResultsAndShortRangesStayOnOneConnection)
{
    read(arguments("T", "T", "_P_A_R_N_", longFirst, longLast), options(3, 401));
    read(arguments("T", "T", "_P_A_R_N_", ole(2024, 1, 1), ole(2024, 2, 1)), options(3));
    read(arguments("T", "T", "_P_A_R_N_", longFirst, longLast), options(1));
    EXPECT_EQ(m_moreCalls, 0);
    read(arguments("T", "T", "_P_A_R_N_", longFirst, longLast), options(3, 400));
    EXPECT_EQ(m_moreCalls, 1);
}

// A client that leaves after the first part stops the readers; the
// connections serve the next call.
TEST_P(SplitRead, streamLeftEarlyStopsItsReaders)
{
    const QList<Variant> args = arguments("T", "T", "_P_A_R_N_", longFirst, longLast);
    const QByteArray whole = read(args, options(1));
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database->database, options(3));
    {
        const std::unique_ptr<ResultStream> stream = rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options(3)));
        QByteArray bytes;
        EXPECT_TRUE(stream->next(bytes, 64));
        EXPECT_FALSE(bytes.isEmpty());
    }
    EXPECT_EQ(m_extrasHeld, 0);
    EXPECT_EQ(ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options(3)))), whole);
}

// Once the last part is out the readers are done: the other connections are
// given back and the first serves another call while the stream is kept.
TEST_P(SplitRead, lastPartOutFreesTheConnections)
{
    const QList<Variant> args = arguments("T", "T", "_P_A_R_N_", longFirst, longLast);
    const QByteArray whole = read(args, options(1));
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database->database, options(3));
    const std::unique_ptr<ResultStream> kept = rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options(3)));
    EXPECT_EQ(m_extrasHeld, 2);
    EXPECT_EQ(ResultStream::readAll(*kept), whole);
    ASSERT_EQ(m_extrasHeld, 0);
    EXPECT_EQ(read(args, options(1)), whole);
}

// A piece that fails ends the call with its error, as on one connection;
// every connection serves the next call. SQLite only, as it alone can hold
// a date that is no date.
TEST_P(SplitRead, pieceThatFailsEndsTheCallWithItsError)
{
    if (GetParam() != Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL keeps only valid timestamps";
    const QList<Variant> args = arguments("T", "T", "_P_A_R_N_", longFirst, longLast);
    const QByteArray whole = read(args, options(1));
    const QString last = QStringLiteral("DTINCLCHT = (SELECT MAX(DTINCLCHT) FROM CHT)");
    exec(m_database->database, QStringLiteral("CREATE TEMP TABLE KEPT AS SELECT rowid AS R, INICIOCSA AS V FROM CHT WHERE %1")
                                   .arg(last));
    exec(m_database->database, QStringLiteral("UPDATE CHT SET INICIOCSA = 'amanhã' WHERE %1").arg(last));
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database->database, options(3));
    try {
        ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options(3))));
        ADD_FAILURE() << "a text was taken for a date";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("INICIOCSA")) << e.what();
    }
    exec(m_database->database, QStringLiteral("UPDATE CHT SET INICIOCSA = (SELECT V FROM KEPT WHERE R = CHT.rowid) "
                                              "WHERE rowid IN (SELECT R FROM KEPT)"));
    exec(m_database->database, QStringLiteral("DROP TABLE KEPT"));
    EXPECT_EQ(ResultStream::readAll(*rdmConsultaCHT::GetConsultaCHT(*connection, args, more(options(3)))), whole);
}

INSTANTIATE_TEST_SUITE_P(Rdm, SplitRead, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto &info) { return std::string(backendName(info.param)); });

} // namespace
