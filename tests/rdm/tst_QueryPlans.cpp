// The plans the databases choose for the CHT query's shapes, on the demo
// data with fresh statistics: the CHT table is found through an index, the
// other tables by their keys.
#include "CompanyDatabase.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"
#include "DemoData.h"
#include "RdmFixture.h"
#include "TestDatabases.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>

namespace {

struct Shape
{
    const char *name;
    const char *clientes;
    const char *funcionarios;
    const char *situacao;
    QDate from;
    QDate to;
};

// What users send: one day, one client, a few clients, a month, everything.
// A day's rows are few: PostgreSQL runs the plan it made once for them.
const Shape oneDay[] = {
    {"oneDay", "T", "T", "_P_", {2023, 3, 10}, {2023, 3, 10}},
    {"fewClientsOneDay", "'000004','000051','000135'", "T", "_P_A_R_N_", {2023, 3, 10}, {2023, 3, 10}},
    {"oneClientOneEmployeeOneDay", "'000004'", "'000002'", "_P_A_R_N_", {2023, 3, 10}, {2023, 3, 10}},
};
const Shape longer[] = {
    {"oneClientEveryDay", "'000004'", "T", "_P_A_R_N_", {2000, 1, 1}, {2099, 12, 31}},
    {"fewClientsOneMonth", "'000004','000051','000135'", "T", "_P_A_", {2023, 3, 1}, {2023, 3, 31}},
    {"oneMonth", "T", "T", "_P_A_R_N_", {2023, 3, 1}, {2023, 3, 31}},
    {"everything", "T", "T", "_P_A_R_N_", {2000, 1, 1}, {2099, 12, 31}},
};

QList<Variant> argumentsOf(const Shape &shape)
{
    return arguments(QString::fromLatin1(shape.clientes), QString::fromLatin1(shape.funcionarios),
                     QString::fromLatin1(shape.situacao), ole(shape.from.year(), shape.from.month(), shape.from.day()),
                     ole(shape.to.year(), shape.to.month(), shape.to.day()));
}

QStringList column(QSqlQuery &query, int index)
{
    QStringList values;
    while (query.next())
        values.append(query.value(index).toString());
    return values;
}

class QueryPlans : public ::testing::TestWithParam<std::tuple<Backend, Shape>>
{
protected:
    void SetUp() override
    {
        // One database with the demo data per backend, analysed: statistics
        // are what once led SQLite away from the CHT table's indexes.
        static std::map<Backend, OpenedDatabase> opened;
        const Backend backend = std::get<0>(GetParam());
        auto found = opened.find(backend);
        if (found == opened.end()) {
            OpenedDatabase fresh = TestDatabases::openEmpty(backend, QStringLiteral("plans"));
            if (fresh.skipReason.isEmpty()) {
                CompanyDatabase::createSchema(fresh.database);
                DemoData::generate(fresh.database, DemoDataSizes{});
                for (const char *table : {"CHT", "CLIENTE", "FUNCIONARIO", "TIPOSERVICO"})
                    exec(fresh.database, QStringLiteral("ANALYZE %1").arg(QLatin1String(table)));
                if (backend == Backend::SQLite)
                    useLargeStatistics(fresh.database);
            }
            found = opened.emplace(backend, fresh).first;
        }
        if (!found->second.skipReason.isEmpty())
            GTEST_SKIP() << found->second.skipReason.toStdString();
        m_database = found->second.database;
    }

    static QSqlQuery exec(QSqlDatabase &database, const QString &statement, const QList<QByteArray> &values = {})
    {
        // Qt's PostgreSQL driver cannot prepare ANALYZE nor EXPLAIN EXECUTE.
        QSqlQuery query(database);
        if (values.isEmpty()) {
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            return query;
        }
        EXPECT_TRUE(query.prepare(statement)) << query.lastError().text().toStdString();
        for (const QByteArray &value : values)
            query.addBindValue(QString::fromUtf8(value));
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
        return query;
    }

    // SQLite's statistics of the 100,000-CHT demo data (cot-demodata --large,
    // then ANALYZE), under which it once walked every employee for one day.
    static void useLargeStatistics(QSqlDatabase &database)
    {
        exec(database, QStringLiteral("DELETE FROM sqlite_stat1"));
        for (const char *row : {"'CHT', 'IX_CHT_TIPOSERVICO', '100000 2500'",
                                "'CHT', 'IX_CHT_FUNCIONARIO', '100000 250 1'",
                                "'CHT', 'IX_CHT_CLIENTE', '100000 80 1'",
                                "'CHT', 'IX_CHT_DTINCLCHT', '100000 4 3'",
                                "'CHT', 'sqlite_autoindex_CHT_1', '100000 50 50 50 10 1'",
                                "'TIPOSERVICO', 'sqlite_autoindex_TIPOSERVICO_1', '40 1'",
                                "'FUNCIONARIO', 'sqlite_autoindex_FUNCIONARIO_1', '400 1'",
                                "'CLIENTE', 'sqlite_autoindex_CLIENTE_1', '2000 1'"})
            exec(database,
                 QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (%1)").arg(QLatin1String(row)));
        // Read again by the connection's planner.
        exec(database, QStringLiteral("ANALYZE sqlite_schema"));
    }

    // A literal of the test's own values, for EXPLAIN EXECUTE.
    static QString literal(const QByteArray &value)
    {
        return u'\'' + QString::fromUtf8(value).replace(u'\'', QLatin1String("''")) + u'\'';
    }

    QSqlDatabase m_database;
};

TEST_P(QueryPlans, chtThroughAnIndexAndTheOtherTablesJoinedRowByRow)
{
    const Shape &shape = std::get<1>(GetParam());
    const ConsultaCHTFilter filter = ConsultaCHTFilter::fromArguments(argumentsOf(shape));
    if (std::get<0>(GetParam()) == Backend::SQLite) {
        const PreparedQuery query = ConsultaCHTStatement::forFilter(filter, CompanyConnection::Dialect::SQLite);
        QSqlQuery explained = exec(m_database, QString::fromUtf8("EXPLAIN QUERY PLAN " + query.sql), query.parameters);
        const QStringList plan = column(explained, 3);
        ASSERT_FALSE(plan.isEmpty());
        const QString whole = plan.join(u'\n');
        EXPECT_TRUE(whole.contains(QLatin1String("SEARCH T USING INDEX IX_CHT_"))) << whole.toStdString();
        for (const QString &step : plan)
            EXPECT_FALSE(step.contains(QRegularExpression(QStringLiteral("^SCAN [TCFS]( |$)")))) << step.toStdString();
        return;
    }
    // PostgreSQL: the plan made once for a day, in the session of a server
    // connection that has just run it. Longer ranges may hash, or are planned
    // for their own values, as the database's statistics say.
    const PreparedQuery query = ConsultaCHTStatement::forFilter(filter, CompanyConnection::Dialect::PostgreSQL);
    ASSERT_EQ(query.planning, PreparedQuery::Planning::OnceByKey);
    const std::unique_ptr<CompanyConnection> connection = CompanyConnection::adopt(m_database);
    RdmFixture::call(*connection, argumentsOf(shape));
    QSqlQuery named = exec(m_database, QStringLiteral("SELECT name FROM pg_prepared_statements WHERE name LIKE "
                                                      "'cot\\_statement\\_%'"));
    const QStringList names = column(named, 0);
    ASSERT_EQ(names.size(), 1) << names.join(u' ').toStdString();
    QStringList values;
    for (const QByteArray &value : query.parameters)
        values.append(literal(value));
    QSqlQuery explained = exec(m_database, QStringLiteral("EXPLAIN (COSTS OFF) EXECUTE %1(%2)")
                                               .arg(names.first(), values.join(QLatin1String(", "))));
    const QString plan = column(explained, 0).join(u'\n');
    // A looked-up table of a page or two may be read whole once and kept
    // (Materialize); none is hashed whole at every call.
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("Index Scan (using|on) ix_cht_\\w+"))))
        << plan.toStdString();
    for (const char *method : {"Seq Scan on cht", "Hash Join", "Merge Join"})
        EXPECT_FALSE(plan.contains(QLatin1String(method))) << method << "\n" << plan.toStdString();
}

std::string nameOf(const ::testing::TestParamInfo<QueryPlans::ParamType> &info)
{
    return std::string(backendName(std::get<0>(info.param))) + '_' + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(OneDay, QueryPlans,
                         ::testing::Combine(::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                                            ::testing::ValuesIn(oneDay)),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Longer, QueryPlans,
                         ::testing::Combine(::testing::Values(Backend::SQLite), ::testing::ValuesIn(longer)), nameOf);

} // namespace
