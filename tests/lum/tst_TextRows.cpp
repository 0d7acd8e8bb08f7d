/*
 * Checks that TextRows::packet gives the same names and cells as reading the same query through
 * QSqlQuery. Both sides are brought to the Read form, by throughQSqlQuery and ofPacket, and then
 * compared, so the driver's own text is the reference. TextRowsTest does this on a SQLite file of
 * its own; the PostgreSQL test does it on a cluster named by an environment variable and is
 * skipped where there is none. Failing statements must raise an Exception.
 */
#include "ClusterInfo.h"
#include "DataPacketReader.h"
#include "TextRows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What QSqlQuery reads, made text: the packet's reference.
struct Read
{
    QList<QByteArray> names;
    // Row after row in one flat list. nullopt stands for NULL, so a NULL cannot pass for an empty
    // text.
    QList<std::optional<QByteArray>> cells;
};
Read throughQSqlQuery(const QSqlDatabase &database, const QString &sql, int maxRows)
{
    Read read;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    EXPECT_TRUE(query.exec(sql));
    for (int i = 0; i < query.record().count(); ++i)
        read.names << query.record().fieldName(i).toUpper().toUtf8();
    // A maxRows of 0 sets no limit. With 2, the loop ends when a third row is at hand, unread.
    for (int rows = 0; query.next() && (maxRows == 0 || rows < maxRows); ++rows)
        for (int i = 0; i < read.names.size(); ++i)
            read.cells << (query.value(i).isNull() ? std::nullopt : std::optional(query.value(i).toString().toUtf8()));
    return read;
}
Read ofPacket(const QByteArray &packet)
{
    Read read;
    Wire::DataPacket::Reader reader(packet);
    for (const Wire::DataPacket::Column &column : reader.columns()) {
        EXPECT_EQ(column.kind, Wire::DataPacket::ColumnKind::String);
        read.names << column.name;
    }
    const Wire::DataPacket::Table table = reader.readRows();
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < read.names.size(); ++column) {
            const Wire::DataPacket::Cell cell = table.cell(row, column);
            read.cells << (cell.isNull ? std::nullopt : std::optional(cell.utf8.toByteArray()));
        }
    return read;
}


// A table of every kind of value SQLite stores, in one file.
class TextRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("textrows"));
        database.setDatabaseName(folder.filePath(QStringLiteral("rows.db")));
        ASSERT_TRUE(database.open());
        // The doubled quotes put real ones in the column name. livre has no type, so SQLite keeps
        // each value there in the form it was given.
        run("CREATE TABLE T (\"Nome \"\"x\"\"\" TEXT, qtd INTEGER, valor REAL, dados BLOB, livre)");
        run("INSERT INTO T VALUES ('S\xC3\xA3o Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80', 42, 0.1, x'4F6C61', NULL)");
        // The integer lies just beyond the range a double holds exactly, so a detour through
        // double would change it.
        run("INSERT INTO T VALUES ('', -9007199254740993, 1e20, x'', 2.5)");
        run("INSERT INTO T VALUES (NULL, NULL, -0.0, NULL, 'texto')");
        // The zero byte inside the text would cut it short if it were read as a C string, and the
        // blob ends in a byte that is not valid UTF-8.
        run("INSERT INTO T VALUES ('a' || char(0) || 'b', 0, 123456.789, x'C3A9FF', 7)");
    }
    void TearDown() override
    {
        // removeDatabase wants no live handle to the connection, so the member is emptied first.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("textrows"));
    }

    void run(const char *sql)
    {
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(QString::fromUtf8(sql))) << query.lastError().text().toStdString();
    }

    QTemporaryDir folder;
    QSqlDatabase database;
};

} // namespace

TEST_F(TextRowsTest, SqliteRowsReadAsQSqlQueryReadsThemEveryKindOfValue)
{
    for (int maxRows : {0, 2}) {
        const QString sql = QStringLiteral("SELECT * FROM T ORDER BY rowid");
        const Read expected = throughQSqlQuery(database, sql, maxRows);
        const Read read = ofPacket(TextRows::packet(database, sql, maxRows));
        EXPECT_EQ(read.names, expected.names);
        EXPECT_EQ(read.names.front(), QByteArray("NOME X")) << "quotes dropped, as the Qt driver does";
        EXPECT_EQ(read.cells, expected.cells) << maxRows;
        // With 5 columns that is 20 cells without a limit and 10 with a limit of 2. The count also
        // keeps two empty lists from passing as equal.
        EXPECT_EQ(read.cells.size(), (maxRows ? maxRows : 4) * 5);
    }
}

TEST_F(TextRowsTest, AStatementThatFailsRaisesWithTheDatabasesWords)
{
    for (const char *sql : {"SELECT * FROM NADA", "SELECT 1; SELECT 2", "SELEC 1"}) {
        try {
            TextRows::packet(database, QString::fromUtf8(sql), 0);
            ADD_FAILURE() << sql << " was accepted";
        } catch (const Exception &error) {
            EXPECT_FALSE(error.Message().isEmpty()) << sql;
        }
    }
    // Nothing fails here if no exception comes, as the loop above has already demanded one for
    // this statement.
    try {
        TextRows::packet(database, QStringLiteral("SELECT * FROM NADA"), 0);
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("no such table: NADA"))) << error.what();
    }
    // A trailing blank is one statement still, as the picker's own has.
    EXPECT_NO_THROW(TextRows::packet(database, QStringLiteral("SELECT qtd FROM T\n "), 0));
}

// On PostgreSQL, texts and integers come straight from its own API; a result
// with a type the Qt driver converts itself is read through the driver.
TEST(TextRowsOnPostgres, RowsReadAsQSqlQueryReadsThem)
{
    const QString info = qEnvironmentVariable("COT_PG_INFO");
    if (info.isEmpty() || !ClusterInfo::unavailableReason(info).isEmpty())
        GTEST_SKIP() << "no PostgreSQL test cluster: run through ctest";
    {
        // The TEMP table lives in this connection's session, so both readings must use it. The
        // block ends the handles before removeDatabase.
        QSqlDatabase database = CompanyDatabase::open(ClusterInfo::read(info), QStringLiteral("textrows-pg"));
        QSqlQuery query(database);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TEMP TABLE T (nome TEXT, curto VARCHAR(10), fixo CHAR(5), "
                                              "pequeno SMALLINT, qtd INTEGER, grande BIGINT, valor NUMERIC(10,2), ok BOOLEAN)")));
        ASSERT_TRUE(query.exec(QString::fromUtf8("INSERT INTO T VALUES ('São José € 😀', 'Ação', 'ab', -3, 42, "
                                                 "-9007199254740993, 12.50, true), ('', NULL, NULL, NULL, 0, 0, -0.5, false)")));
        // The first query has texts and integers alone; valor and ok in the second call for the
        // way through the driver. Sorting by qtd fixes the order, 42 before 0, so the two readings
        // line up.
        for (const char *select : {"SELECT nome, curto, fixo, pequeno, qtd, grande AS \"Maior\" FROM T ORDER BY qtd DESC",
                                   "SELECT nome, valor, ok FROM T ORDER BY qtd DESC"}) {
            const QString sql = QString::fromUtf8(select);
            const Read expected = throughQSqlQuery(database, sql, 0);
            const Read read = ofPacket(TextRows::packet(database, sql, 0));
            EXPECT_EQ(read.names, expected.names) << select;
            EXPECT_EQ(read.cells, expected.cells) << select;
            EXPECT_EQ(read.cells.size(), 2 * read.names.size()) << select;
        }
        EXPECT_THROW(TextRows::packet(database, QStringLiteral("SELECT * FROM NADA"), 0), Exception);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("textrows-pg"));
}
