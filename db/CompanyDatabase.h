#pragma once

#include <QSqlDatabase>
#include <QString>

// Where the company database lives. PostgreSQL credentials are never part of
// the settings: libpq reads them from PGPASSWORD, PGPASSFILE or ~/.pgpass.
struct DatabaseSettings
{
    QString driver; // "sqlite" or "postgres"
    QString path;   // SQLite file
    QString host;
    int port = 5432;
    QString name;
    QString user;
};

// The one schema of CLIENTE, FUNCIONARIO, TIPOSERVICO and CHT, the same DDL on
// SQLite and PostgreSQL. Date-times are TIMESTAMP columns: PostgreSQL keeps
// them as timestamps without zone, SQLite as ISO text "yyyy-MM-dd HH:mm:ss",
// so both compare and sort them the same way (see SqlTimestamp).
namespace CompanyDatabase {
// Opens a connection under the given name; throws Exception with the driver's error.
QSqlDatabase open(const DatabaseSettings &settings, const QString &connectionName);
// Creates the tables and indexes; fails if any of them exists already.
void createSchema(QSqlDatabase &database);
// Drops whatever of the schema exists, dependent tables first.
void dropSchema(QSqlDatabase &database);
} // namespace CompanyDatabase
