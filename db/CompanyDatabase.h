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
// What an SQLite connection may do with its file. Only Create makes a file
// that is missing; the other two refuse to open one that is not there, so a
// file renamed away is an error instead of a new, empty database.
// PostgreSQL ignores it: connecting never creates a database.
enum class Access { ReadOnly, ReadWrite, Create };

// Opens a connection under the given name; throws Exception with the driver's
// error, or with a message naming a missing SQLite file.
QSqlDatabase open(const DatabaseSettings &settings, const QString &connectionName, Access access = Access::ReadWrite);
// Creates the tables and indexes; fails if any of them exists already.
void createSchema(QSqlDatabase &database);
// Drops whatever of the schema exists, dependent tables first.
void dropSchema(QSqlDatabase &database);
// Runs one statement; throws Exception with its first words and the driver's error.
void run(QSqlDatabase &database, const QString &text);
} // namespace CompanyDatabase
