#include "TestDatabases.h"

#include "CompanyDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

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
    QFile::remove(settings.path);
    return {CompanyDatabase::open(settings, QStringLiteral("sqlite-") + label), {}};
}

DatabaseSettings postgresSettings(const QString &infoPath)
{
    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + infoPath).toStdString());
    DatabaseSettings settings;
    settings.driver = QStringLiteral("postgres");
    for (const QByteArray &line : info.readAll().split('\n')) {
        const QString key = QString::fromUtf8(line.left(line.indexOf('=')));
        const QString value = QString::fromUtf8(line.mid(line.indexOf('=') + 1));
        if (key == QLatin1String("host"))
            settings.host = value;
        else if (key == QLatin1String("port"))
            settings.port = value.toInt();
        else if (key == QLatin1String("user"))
            settings.user = value;
        else if (key == QLatin1String("dbname"))
            settings.name = value;
    }
    return settings;
}

OpenedDatabase openPostgres(const QString &label)
{
    const QString infoPath = qEnvironmentVariable("COT_PG_INFO");
    if (infoPath.isEmpty())
        return {{}, QStringLiteral("COT_PG_INFO is not set: run the tests through ctest, whose fixture starts the "
                                   "PostgreSQL test cluster")};
    QFile unavailable(QFileInfo(infoPath).dir().filePath(QStringLiteral("unavailable")));
    if (unavailable.open(QIODevice::ReadOnly))
        return {{}, QString::fromUtf8(unavailable.readAll()).trimmed()};
    QSqlDatabase database = CompanyDatabase::open(postgresSettings(infoPath), QStringLiteral("postgres-") + label);
    const QString schema = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(label.toLower());
    exec(database, QStringLiteral("SET client_min_messages TO warning"));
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

std::ostream &operator<<(std::ostream &out, Backend backend)
{
    return out << backendName(backend);
}

namespace TestDatabases {

OpenedDatabase openEmpty(Backend backend, const QString &label)
{
    return backend == Backend::SQLite ? openSqlite(label) : openPostgres(label);
}

} // namespace TestDatabases
