/*
 * Opens the databases of both backends behind one pair of functions, so a test names only the
 * backend and a label. An SQLite database is a file named after the label; a PostgreSQL one is a
 * schema chosen by the session's search_path. A missing cluster comes back as a skip reason, while
 * a statement that fails during the set-up raises.
 */
#include "TestDatabases.h"

#include "ClusterInfo.h"
#include "CompanyDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Made on first use and shared by the whole process; its destructor removes the folder and the
// files in it at exit.
QTemporaryDir &sqliteFolder()
{
    static QTemporaryDir folder;
    return folder;
}

void exec(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement))
        throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
}

OpenedDatabase openSqlite(const QString &label)
{
    DatabaseSettings settings;
    settings.driver = QStringLiteral("sqlite");
    settings.path = sqliteFolder().filePath(label + QStringLiteral(".db"));
    // A label used again in the same process starts from a new file.
    QFile::remove(settings.path);
    return {CompanyDatabase::open(settings, QStringLiteral("sqlite-") + label, CompanyDatabase::Access::Create), {}};
}

// A statement that runs but gives no row raises too.
QString firstText(QSqlDatabase &database, const QString &statement)
{
    QSqlQuery query(database);
    if (!query.exec(statement) || !query.next())
        throw std::runtime_error((statement + QStringLiteral(": ") + query.lastError().text()).toStdString());
    return query.value(0).toString();
}

OpenedDatabase openPostgres(const QString &label)
{
    const QString infoPath = qEnvironmentVariable("COT_PG_INFO");
    if (infoPath.isEmpty())
        return {{}, QStringLiteral("COT_PG_INFO is not set: run the tests through ctest, whose fixture starts the "
                                   "PostgreSQL test cluster")};
    const QString unavailable = ClusterInfo::unavailableReason(infoPath);
    if (!unavailable.isEmpty())
        return {{}, unavailable};
    QSqlDatabase database = CompanyDatabase::open(ClusterInfo::read(infoPath), QStringLiteral("postgres-") + label);
    // Process 4711 and the label Demo give t4711_demo, in the lower case to which PostgreSQL folds
    // unquoted names.
    const QString schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(label.toLower());
    // Silences the notice DROP SCHEMA IF EXISTS gives when there is nothing to drop.
    exec(database, QStringLiteral("SET client_min_messages TO warning"));
    // Process ids come round again, so an earlier run may have left a schema of this name.
    exec(database, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    exec(database, QStringLiteral("CREATE SCHEMA %1").arg(schema));
    exec(database, QStringLiteral("SET search_path TO %1").arg(schema));
    return {database, {}};
}

} // namespace

const char *backendName(Backend backend)
{
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// GoogleTest prints test parameters with this operator.
std::ostream &operator<<(std::ostream &out, Backend backend)
{
    return out << backendName(backend);
}

namespace TestDatabases {

OpenedDatabase openEmpty(Backend backend, const QString &label)
{
    return backend == Backend::SQLite ? openSqlite(label) : openPostgres(label);
}

QSqlDatabase openAnother(Backend backend, QSqlDatabase &database, const QString &name)
{
    if (backend == Backend::SQLite) {
        DatabaseSettings settings;
        settings.driver = QStringLiteral("sqlite");
        settings.path = database.databaseName();
        return CompanyDatabase::open(settings, name, CompanyDatabase::Access::ReadOnly);
    }
    // search_path belongs to a session: without the first connection's path, the new one would
    // look for the tables in the default schema.
    const QString schema = firstText(database, QStringLiteral("SHOW search_path"));
    QSqlDatabase another = CompanyDatabase::open(ClusterInfo::read(qEnvironmentVariable("COT_PG_INFO")), name);
    exec(another, QStringLiteral("SET search_path TO %1").arg(schema));
    return another;
}

} // namespace TestDatabases
