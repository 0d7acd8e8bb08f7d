#include "ResultStreamer.h"

#include "PostgresStreamer.h"
#include "QtSqlStreamer.h"
#include "SqliteStreamer.h"

#include <QSqlDriver>
#include <QVariant>

namespace {
bool handleIs(const QVariant &handle, std::initializer_list<const char *> typeNames)
{
    for (const char *name : typeNames) {
        if (qstrcmp(handle.typeName(), name) == 0)
            return true;
    }
    return false;
}
} // namespace

// Qt's SQLite and PostgreSQL drivers hand out their native handle under these
// type names (Qt 6 names libpq's by its struct, pg_conn); Debian builds them
// against the same libsqlite3 and libpq that this library links, so the
// handle is usable here.
std::unique_ptr<ResultStreamer> ResultStreamer::forDatabase(QSqlDatabase database)
{
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && handleIs(handle, {"sqlite3*"}))
        return std::make_unique<SqliteStreamer>(*static_cast<sqlite3 *const *>(handle.data()));
    if (handle.isValid() && handleIs(handle, {"pg_conn*", "PGconn*"}))
        return std::make_unique<PostgresStreamer>(*static_cast<pg_conn *const *>(handle.data()));
    return std::make_unique<QtSqlStreamer>(std::move(database));
}
