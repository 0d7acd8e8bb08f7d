/*
 * Checks the company schema, the demo data and the opening modes against real databases. The
 * parameterized tests run once per backend: each opens a new database under its own label, gets
 * the schema from open(), and is skipped when the backend is missing. They then work through
 * exec(), which reports a refusal instead of raising, and rows(), which flattens a result into
 * strings that are easy to compare. The last test stands apart, because it is about a missing
 * SQLite file and manages its own connections.
 */
#include "CompanyDatabase.h"
#include "DemoData.h"
#include "SysUtils.h"
#include "TestDatabases.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

const QList<Backend> backends = {Backend::SQLite, Backend::PostgreSQL};

class CompanyDatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    // A new database with the schema; false (and a skip) when the backend is missing.
    bool open(const QString &label)
    {
        m_opened = TestDatabases::openEmpty(GetParam(), label);
        if (!m_opened.skipReason.isEmpty())
            return false;
        CompanyDatabase::createSchema(m_opened.database);
        return true;
    }
    QSqlDatabase &database() { return m_opened.database; }
    QString skipReason() const { return m_opened.skipReason; }

    // Returns false on a refused statement, since some tests expect the refusal. The driver's text
    // stays in m_lastError until the next call.
    bool exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(database());
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        const bool ok = query.exec();
        m_lastError = query.lastError().text();
        return ok;
    }

    // Each row becomes one string with its cells joined by |, so a client reads
    // 000001|registration|name and so on. A NULL cell looks the same as an empty one here.
    QStringList rows(const QString &statement)
    {
        QSqlQuery query(database());
        EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            for (int c = 0; c < query.record().count(); ++c)
                cells.append(query.value(c).toString());
            rows.append(cells.join(u'|'));
        }
        return rows;
    }

    // The sequence number also rises for refused rows, so no insert can fail on a repeated key and
    // hide the reason under test. Client C1, employee F1 and service type 001 must exist before a
    // row is accepted.
    bool insertCht(const QString &client, const QVariant &status)
    {
        return exec("INSERT INTO CHT (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, CDCLIENTE, "
                    "CDFUNC, DTINCLCHT, IDSTATUSCHT) VALUES ('P1', '01', '001', '001', ?, ?, 'F1', "
                    "'2024-03-10 00:00:00', ?)",
                    {QString::number(++m_sequence), client, status});
    }

    QString m_lastError;

private:
    OpenedDatabase m_opened;
    int m_sequence = 0;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would run on without a database.
#define OPEN_OR_SKIP(label) \
    if (!open(label)) \
        GTEST_SKIP() << skipReason().toStdString()

TEST_P(CompanyDatabaseTest, chtRefusesUnknownStatusesAndMissingParents)
{
    OPEN_OR_SKIP("schema");
    ASSERT_TRUE(exec("INSERT INTO CLIENTE (CDCLIENTE, NMFANTCLIE) VALUES ('C1', 'Cliente')")) << m_lastError.toStdString();
    ASSERT_TRUE(exec("INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC) VALUES ('F1', 'Funcionário')")) << m_lastError.toStdString();
    ASSERT_TRUE(exec("INSERT INTO TIPOSERVICO (CDTIPOSERV, NMTIPOSERV) VALUES ('001', 'Tipo')")) << m_lastError.toStdString();
    for (const char *status : {"P", "A", "R", "N"})
        EXPECT_TRUE(insertCht("C1", status)) << status << ": " << m_lastError.toStdString();
    // The lowercase p shows that case counts. The NULL needs a rule of its own, because an SQL
    // CHECK lets a NULL pass.
    for (const QVariant &status : {QVariant("X"), QVariant("p"), QVariant(""), QVariant(QMetaType(QMetaType::QString))})
        EXPECT_FALSE(insertCht("C1", status)) << "status \"" << status.toString().toStdString() << "\" accepted";
    // SQLite enforces foreign keys only on connections that switch them on, so this also tests how
    // the connection was opened.
    EXPECT_FALSE(insertCht("C2", "P")) << "a CHT of an unknown client was accepted";
    // The four accepted statuses, and nothing from the five refused inserts.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CHT"), QStringList("4"));
}

TEST_P(CompanyDatabaseTest, creatingTheSchemaTwiceFailsWithTheDriversError)
{
    OPEN_OR_SKIP("twice");
    try {
        CompanyDatabase::createSchema(database());
        FAIL() << "the second createSchema succeeded";
    } catch (const Exception &e) {
        // PostgreSQL reports the table as cliente, hence the comparison without case.
        EXPECT_TRUE(e.Message().contains("CLIENTE", Qt::CaseInsensitive)) << e.what();
    }
    // The failed second attempt must not keep the schema from being dropped and made again.
    CompanyDatabase::dropSchema(database());
    EXPECT_NO_THROW(CompanyDatabase::createSchema(database()));
}

TEST_P(CompanyDatabaseTest, demoDataIsDeterministicAndFitsTheColumns)
{
    OPEN_OR_SKIP("demo");
    const DemoDataSizes sizes{30, 10, 25, 400};
    DemoData::generate(database(), sizes);
    // Without ORDER BY the database could return equal data in another order, and the two runs
    // would seem to differ.
    const QString dump = QStringLiteral("SELECT * FROM CHT ORDER BY NRPROPOSFAS, NRSEQUCHT");
    const QStringList firstRun = rows(dump);
    CompanyDatabase::dropSchema(database());
    CompanyDatabase::createSchema(database());
    DemoData::generate(database(), sizes);
    EXPECT_EQ(rows(dump), firstRun);
    EXPECT_EQ(firstRun.size(), 400);
    // Laid out as entered, so that reads by date walk the table as they would a real one.
    if (GetParam() == Backend::SQLite) {
        // Pairs each row with the one inserted right after it and counts the pairs whose dates go
        // backwards. The rowid exists only in SQLite, which is why the other backend is left out.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM CHT A JOIN CHT B ON B.rowid = A.rowid + 1 WHERE B.DTINCLCHT < A.DTINCLCHT"),
                  QStringList("0"));
    }

    // SQLite does not enforce declared text lengths, so values that are too long would go in
    // unnoticed. The limits in these counts equal the widths of the packet's columns, such as 20
    // for NRINSJURCLIE.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CLIENTE WHERE LENGTH(NRINSJURCLIE) > 20 OR LENGTH(NMFANTCLIE) > 50 "
                   "OR LENGTH(NMRAZSOCCLIE) > 50"), QStringList("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM FUNCIONARIO WHERE LENGTH(NMFUNC) > 40"), QStringList("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TIPOSERVICO WHERE LENGTH(NMTIPOSERV) > 80"), QStringList("0"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CHT WHERE LENGTH(DSALTERACAOCHT) > 2000"), QStringList("0"));
    // At least one long text must exist, or the upper limit of 2000 would hold without testing
    // much.
    EXPECT_NE(rows("SELECT COUNT(*) FROM CHT WHERE LENGTH(DSALTERACAOCHT) >= 800"), QStringList("0"));
    // Finding accented names shows that they went through the driver and back as real characters.
    EXPECT_NE(rows("SELECT COUNT(*) FROM FUNCIONARIO WHERE NMFUNC LIKE '%ã%' OR NMFUNC LIKE '%ç%'"),
              QStringList("0"));
}

// The host's pickers read these statements, line for line, from the shared database.
TEST_P(CompanyDatabaseTest, pickerStatementsRunInTheirOrder)
{
    OPEN_OR_SKIP("pickers");
    // 40 clients, 12 employees and no CHTs: the pickers read only the parent tables.
    DemoData::generate(database(), {40, 12, 3, 0});
    const QStringList clients = rows("SELECT C.CDCLIENTE, C.NRINSJURCLIE, C.NMFANTCLIE,C.NMRAZSOCCLIE,C.IDTPIJURCLIE \n"
                                     "  FROM CLIENTE C\n ORDER BY C.NRINSJURCLIE\n ");
    ASSERT_EQ(clients.size(), 40);
    QStringList registrations;
    // Section 1 is the second cell, NRINSJURCLIE.
    for (const QString &row : clients)
        registrations.append(row.section(u'|', 1, 1));
    QStringList sorted = registrations;
    // sort() compares code units, so the database has to order the digits and punctuation of the
    // registrations in the same way.
    sorted.sort();
    EXPECT_EQ(registrations, sorted);
    // If codes and registrations rose together, a statement sorted by code would pass the check
    // above as well.
    EXPECT_NE(clients.first().section(u'|', 0, 0), QStringLiteral("000001")) << "codes and registrations in one order";
    const QStringList employees = rows("SELECT CDFUNC, NMFUNC\n  FROM FUNCIONARIO\n ORDER BY CDFUNC");
    ASSERT_EQ(employees.size(), 12);
    EXPECT_TRUE(employees.first().startsWith(QStringLiteral("000001|")));
}

TEST_P(CompanyDatabaseTest, demoDataRefusesImpossibleSizes)
{
    OPEN_OR_SKIP("sizes");
    EXPECT_THROW(DemoData::generate(database(), {0, 10, 5, 10}), Exception);
    EXPECT_THROW(DemoData::generate(database(), {10, 10, 1000, 10}), Exception);
    // Both calls must be refused without leaving a client behind.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM CLIENTE"), QStringList("0"));
}

INSTANTIATE_TEST_SUITE_P(Db, CompanyDatabaseTest, ::testing::ValuesIn(backends),
                         [](const auto &info) { return std::string(backendName(info.param)); });

// Only Create makes a missing SQLite file; the other modes name the file they
// did not find, and a read-only connection writes nothing.
TEST(CompanyDatabaseFile, OnlyCreateMakesAMissingFileAndReadOnlyWritesNothing)
{
    QTemporaryDir folder;
    DatabaseSettings settings{QStringLiteral("sqlite"), folder.filePath(QStringLiteral("company.db")), {}, 0, {}, {}};
    for (CompanyDatabase::Access access : {CompanyDatabase::Access::ReadOnly, CompanyDatabase::Access::ReadWrite}) {
        // SQLite's usual way of opening would create the file, so the mode must refuse before that
        // happens; the check after the catch makes sure no file appeared.
        try {
            CompanyDatabase::open(settings, QStringLiteral("missing"), access);
            ADD_FAILURE() << "opened a missing file";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("O arquivo do banco de dados SQLite não existe: %1.").arg(settings.path));
        }
        EXPECT_FALSE(QFile::exists(settings.path));
    }
    {
        // The inner block ends the life of the handle before removeDatabase, which Qt wants called
        // only when nothing uses the connection any more. The reader below follows the same
        // pattern, with its query in the block too.
        QSqlDatabase created = CompanyDatabase::open(settings, QStringLiteral("created"), CompanyDatabase::Access::Create);
        CompanyDatabase::createSchema(created);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("created"));
    {
        QSqlDatabase readOnly = CompanyDatabase::open(settings, QStringLiteral("reader"), CompanyDatabase::Access::ReadOnly);
        QSqlQuery query(readOnly);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")));
        // The SELECT above has worked on the same connection, so this failure comes from the
        // access mode and not from a missing schema.
        EXPECT_FALSE(query.exec(QStringLiteral("INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC) VALUES ('F1', 'Ana')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

} // namespace
