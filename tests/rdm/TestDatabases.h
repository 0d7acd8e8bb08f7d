#pragma once

#include <QSqlDatabase>
#include <QString>

#include <ostream>

// The databases every SQL test runs on: an SQLite file in a temporary folder
// and, when the ctest fixture started one, the throw-away PostgreSQL cluster
// named by the file in COT_PG_INFO.
enum class Backend { SQLite, PostgreSQL };

std::ostream &operator<<(std::ostream &out, Backend backend);
const char *backendName(Backend backend);

struct OpenedDatabase
{
    QSqlDatabase database;
    QString skipReason; // set when the backend is not available here
};

namespace TestDatabases {
// A connection to a new, empty database of the backend, or the reason why
// there is none. Each PostgreSQL database is a schema of its own in the test
// database, so test processes sharing the cluster never see each other's rows.
OpenedDatabase openEmpty(Backend backend, const QString &label);
// Another connection, named `name`, to the database that `database` (made
// by openEmpty) reaches, reading the same tables.
QSqlDatabase openAnother(Backend backend, QSqlDatabase &database, const QString &name);
} // namespace TestDatabases
