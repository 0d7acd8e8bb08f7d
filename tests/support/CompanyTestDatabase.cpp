/*
 * Builds a throwaway database with the company schema and a small fixed set of rows, to which
 * tests can add more or whose CHT table they can lock while a server reads it. The constructor
 * picks the place, creates the schema and fills it through one named connection, which the adding
 * methods look up again by that name. A second connection, with "-lock" after the name, serves the
 * lock alone. serverArguments turns the same settings into options, so the program opens the same
 * database.
 */
#include "CompanyTestDatabase.h"

#include "ClusterInfo.h"
#include "SqlTimestamp.h"
#include "SysUtils.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Statements without values run unprepared: PostgreSQL prepares no DDL.
void exec(QSqlQuery &query, const QString &statement, const QVariantList &values = {})
{
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(statement);
    } else {
        // Values are bound by position, so the list must follow the order of the question marks.
        query.prepare(statement);
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    // The statement goes into the message, since the driver's text alone may not tell which one
    // failed.
    if (!ok)
        throw Exception(statement + QStringLiteral(": ") + query.lastError().text());
}

// A full hour in March 2024 as database text: stamp(11, 8) stands for 2024-03-11 08:00.
QString stamp(int day, int hour) { return SqlTimestamp::format(QDateTime(QDate(2024, 3, day), QTime(hour, 0))); }

// Qt keeps connections in one table per process, keyed by name; opening a second one under a name
// in use would replace the first. This count keeps the names of the instances apart.
std::atomic<int> instances{0};

} // namespace

QString CompanyTestDatabase::clusterInfoPath()
{
    return qEnvironmentVariable("COT_PG_INFO");
}

// An empty answer means available. SQLite needs no server and passes at once; PostgreSQL needs a
// cluster path first, and then ClusterInfo judges the cluster.
QString CompanyTestDatabase::unavailableReason(Kind kind, const QString &clusterInfo)
{
    if (kind == Kind::SQLite)
        return {};
    if (clusterInfo.isEmpty())
        return QStringLiteral("COT_PG_INFO is not set: run through ctest, whose fixture starts the cluster");
    return ClusterInfo::unavailableReason(clusterInfo);
}

CompanyTestDatabase::CompanyTestDatabase(Kind kind, const QString &clusterInfo)
    : m_kind(kind), m_connectionName(QStringLiteral("company-test-%1").arg(instances++))
{
    if (kind == Kind::SQLite) {
        m_settings = {QStringLiteral("sqlite"), m_folder.filePath(QStringLiteral("company.db")), {}, 0, {}, {}};
    } else {
        // A database of its own, so the server sees exactly this data.
        m_settings = ClusterInfo::read(clusterInfo);
        {
            // A new database cannot be created from within itself, so this connection goes to the
            // one the cluster's settings name. The inner block destroys the query and the handle
            // before removeDatabase, which needs both out of use.
            QSqlDatabase admin = CompanyDatabase::open(m_settings, m_connectionName + QStringLiteral("-admin"));
            QSqlQuery query(admin);
            // The process id keeps apart test programs that share the cluster. Ids come round
            // again, so a database left under the same name is dropped first.
            const QString name = QStringLiteral("company_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(instances);
            exec(query, QStringLiteral("DROP DATABASE IF EXISTS ") + name);
            exec(query, QStringLiteral("CREATE DATABASE ") + name);
            // From here on the settings mean the new database, both for the connections opened
            // below and for serverArguments.
            m_settings.name = name;
        }
        QSqlDatabase::removeDatabase(m_connectionName + QStringLiteral("-admin"));
    }
    QSqlDatabase database = CompanyDatabase::open(m_settings, m_connectionName, CompanyDatabase::Access::Create);
    CompanyDatabase::createSchema(database);
    populate(database);
}

// The lock goes first, because its ROLLBACK still needs the "-lock" connection; removing that name
// does nothing if it was never opened. The temporary folder is a member and is deleted after this
// body, when the SQLite connection is already gone.
CompanyTestDatabase::~CompanyTestDatabase()
{
    releaseLock();
    QSqlDatabase::removeDatabase(m_connectionName + QStringLiteral("-lock"));
    QSqlDatabase::removeDatabase(m_connectionName);
}

// These rows carry proposal 2024/8, those of addMarkerRow 2024/9 and those of populate 2024/1, so
// one `nrsequcht` used through different methods still gives distinct rows.
void CompanyTestDatabase::addChtOf(const QString &client, const QString &nrsequcht, const QDate &day)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    exec(query,
         QStringLiteral("INSERT INTO CHT (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, CDCLIENTE,"
                        " CDFUNC, DTINCLCHT, IDSTATUSCHT) VALUES ('2024/8', '01', 'CON', '001', ?, ?, 'F1', ?, 'P')"),
         {nrsequcht, client, SqlTimestamp::format(QDateTime(day, QTime(0, 0)))});
}

void CompanyTestDatabase::addClient(const QString &code, const QString &registration, const QString &name)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName));
    exec(query, QStringLiteral("INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, NMFANTCLIE) VALUES (?, ?, ?)"),
         {code, registration, name});
}

void CompanyTestDatabase::addLargeChts(int count, int noteLength)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName);
    QSqlQuery query(database);
    const QString note(noteLength, u'n');
    // One transaction for all the rows; otherwise each insert would be committed by itself, which
    // is slow for large counts.
    database.transaction();
    // Prepared once and run for each row. After an exec, addBindValue starts again at the first
    // question mark.
    query.prepare(QStringLiteral("INSERT INTO CHT (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, "
                                 "CDCLIENTE, CDFUNC, DTINCLCHT, IDSTATUSCHT, DSALTERACAOCHT) "
                                 "VALUES (?, '01', 'CON', '001', ?, 'C1', 'F1', ?, 'P', ?)"));
    for (int i = 0; i < count; ++i) {
        // Each proposal takes 10000 rows, numbered with five digits: i = 12345 gives L/1 and
        // 02345.
        query.addBindValue(QStringLiteral("L/%1").arg(i / 10000));
        query.addBindValue(QStringLiteral("%1").arg(i % 10000, 5, 10, QLatin1Char('0')));
        query.addBindValue(SqlTimestamp::format(QDateTime(QDate(2024, 4, 1), QTime(0, 0))));
        query.addBindValue(note);
        if (!query.exec())
            throw Exception(QStringLiteral("large CHTs: ") + query.lastError().text());
    }
    database.commit();
}

// The lock needs a connection of its own because a session is not held up by its own locks. The
// connection is opened on the first call and used again later; the open transaction is what holds
// the lock.
void CompanyTestDatabase::holdLock()
{
    const QString name = m_connectionName + QStringLiteral("-lock");
    QSqlDatabase locker = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                       : CompanyDatabase::open(m_settings, name);
    QSqlQuery query(locker);
    if (m_kind == Kind::SQLite) {
        // SQLite locks the whole database, not one table, and in WAL mode this would not hold up
        // readers.
        exec(query, QStringLiteral("BEGIN EXCLUSIVE"));
    } else {
        exec(query, QStringLiteral("BEGIN"));
        // In PostgreSQL this is the one mode that conflicts with a plain SELECT; any weaker lock
        // would let readers through.
        exec(query, QStringLiteral("LOCK TABLE CHT IN ACCESS EXCLUSIVE MODE"));
    }
    m_locked = true;
}

// Does nothing when no lock is held, so the destructor can call it in either case. Nothing was
// written under the lock, so ROLLBACK merely ends the transaction.
void CompanyTestDatabase::releaseLock()
{
    if (!m_locked)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName + QStringLiteral("-lock")));
    exec(query, QStringLiteral("ROLLBACK"));
    m_locked = false;
}

void CompanyTestDatabase::populate(QSqlDatabase &database)
{
    QSqlQuery query(database);
    // Clients, employees and the service type go in before the CHTs that hold their codes. The
    // values are bound, so the quote in D'Ávila needs no escaping.
    for (const auto &[code, name] : {std::pair{"C1", "Alfa Serviços"}, {"C2", "Beta Ltda"}, {"D'Ávila", "D'Ávila & Cia"}})
        exec(query, QStringLiteral("INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, NMFANTCLIE) VALUES (?, ?, ?)"),
             {QString::fromUtf8(code), QStringLiteral("00.000.000/0001-00"), QString::fromUtf8(name)});
    for (const auto &[code, name] : {std::pair{"F1", "Ana Conceição"}, {"F2", "Bruno Lima"}})
        exec(query, QStringLiteral("INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC) VALUES (?, ?)"),
             {QString::fromUtf8(code), QString::fromUtf8(name)});
    exec(query, QStringLiteral("INSERT INTO TIPOSERVICO (CDTIPOSERV, NMTIPOSERV) VALUES ('CON', 'Consultoria')"));
    struct Cht { const char *seq, *client, *employee, *status; int day; };
    // Three CHTs are P and one each A, R and N; C1 has three, C2 two and D'Ávila one; each
    // employee has three. A changed row shifts these totals for tests that count them.
    const Cht chts[] = {{"00001", "C1", "F1", "P", 11}, {"00002", "C2", "F1", "A", 12}, {"00003", "D'Ávila", "F2", "P", 13},
                        {"00004", "C1", "F2", "R", 13}, {"00005", "C2", "F2", "N", 14}, {"00006", "C1", "F1", "P", 14}};
    // Each CHT is entered at midnight and runs from 08:00 to 17:00 on its day, so 00001 spans
    // 2024-03-11 08:00 to 17:00.
    for (const Cht &c : chts)
        exec(query,
             QStringLiteral("INSERT INTO CHT (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, CDCLIENTE,"
                            " CDFUNC, DTINCLCHT, INICIOCSA, FIMCSA, IDSTATUSCHT, VRFATU)"
                            " VALUES ('2024/1', '01', 'CON', '001', ?, ?, ?, ?, ?, ?, ?, 1200.5)"),
             {QString::fromUtf8(c.seq), QString::fromUtf8(c.client), QString::fromUtf8(c.employee), stamp(c.day, 0),
              stamp(c.day, 8), stamp(c.day, 17), QString::fromUtf8(c.status)});
}

void CompanyTestDatabase::addMarkerRow(const QString &nrsequcht)
{
    QSqlDatabase database = QSqlDatabase::database(m_connectionName);
    QSqlQuery query(database);
    exec(query,
         QStringLiteral("INSERT INTO CHT (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT, CDCLIENTE,"
                        " CDFUNC, DTINCLCHT, IDSTATUSCHT) VALUES ('2024/9', '01', 'CON', '001', ?, 'C1', 'F1', ?, 'P')"),
         {nrsequcht, stamp(12, 0)});
}

QStringList CompanyTestDatabase::serverArguments() const
{
    // With port 0 the system picks a free port, so servers of several tests can run side by side.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db-driver"), m_settings.driver};
    if (m_kind == Kind::SQLite)
        return args << QStringLiteral("--db-path") << m_settings.path;
    args << QStringLiteral("--db-host") << m_settings.host << QStringLiteral("--db-port") << QString::number(m_settings.port)
         << QStringLiteral("--db-name") << m_settings.name;
    // An empty user gives no option at all, rather than an option with an empty value.
    if (!m_settings.user.isEmpty())
        args << QStringLiteral("--db-user") << m_settings.user;
    return args;
}
