#include "ResultStreamer.h"

#include "PostgresStreamer.h"
#include "QtSqlStreamer.h"
#include "SqliteStreamer.h"

#include <QSqlDriver>
#include <QVariant>

// Qt's SQLite and PostgreSQL drivers hand out their native handle under these
// type names; Debian builds them against the same libsqlite3 and libpq that
// this library links, so the handle is usable here.
std::unique_ptr<ResultStreamer> ResultStreamer::forDatabase(QSqlDatabase database)
{
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return std::make_unique<SqliteStreamer>(*static_cast<sqlite3 *const *>(handle.data()));
    if (handle.isValid() && qstrcmp(handle.typeName(), "PGconn*") == 0)
        return std::make_unique<PostgresStreamer>(*static_cast<pg_conn *const *>(handle.data()));
    return std::make_unique<QtSqlStreamer>(std::move(database));
}
