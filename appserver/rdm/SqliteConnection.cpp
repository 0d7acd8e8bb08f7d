#include "SqliteConnection.h"

#include "PacketCells.h"

#include <QSqlDriver>
#include <QThread>
#include <QVariant>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Statements kept per connection; the server's queries take a handful.
constexpr qsizetype maxStatements = 32;
// Virtual machine steps between two looks at the deadline.
constexpr int progressSteps = 1000;

bool identify(const QByteArray &path, dev_t &device, ino_t &inode)
{
    struct stat status = {};
    if (path.isEmpty() || ::stat(path.constData(), &status) != 0)
        return false;
    device = status.st_dev;
    inode = status.st_ino;
    return true;
}

// False when SQLite ran out of memory making the value's text. A text is
// NULL only for a NULL value or for that, so a text column's type is asked
// only then: one call fewer for nearly every cell.
[[nodiscard]] bool addCell(Wire::DataPacket::Writer &writer, sqlite3_stmt *row, int index,
                           const Wire::DataPacket::Column &column)
{
    if (column.kind == Wire::DataPacket::ColumnKind::Float) {
        if (sqlite3_column_type(row, index) == SQLITE_NULL)
            writer.addNull();
        else
            writer.addFloat(sqlite3_column_double(row, index));
        return true;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, index));
    if (!text) {
        if (sqlite3_column_type(row, index) == SQLITE_NULL) {
            writer.addNull();
            return true;
        }
        if (sqlite3_errcode(sqlite3_db_handle(row)) == SQLITE_NOMEM)
            return false;
        text = ""; // an empty blob
    }
    const int bytes = sqlite3_column_bytes(row, index);
    if (column.kind == Wire::DataPacket::ColumnKind::String)
        PacketCells::addText(writer, text, bytes, column.size);
    else
        PacketCells::addTimestampText(writer, {text, size_t(bytes)}, column.name);
    return true;
}

} // namespace

class SqliteConnection::Cursor : public RowCursor
{
public:
    Cursor(SqliteConnection &connection, sqlite3_stmt *statement, const QList<Wire::DataPacket::Column> &columns)
        : m_connection(connection), m_statement(statement), m_columns(columns)
    {
    }

    // Resetting ends the statement's read transaction: a statement left
    // half-read would keep other processes from writing.
    ~Cursor() override
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        m_connection.endStatement();
    }

    bool fetch(Wire::DataPacket::Writer &writer, qsizetype untilBytes) override
    {
        if (m_done)
            return false;
        while (writer.bufferedBytes() < untilBytes) {
            const int step = sqlite3_step(m_statement);
            if (step == SQLITE_DONE) {
                m_done = true;
                return false;
            }
            if (step != SQLITE_ROW)
                m_connection.fail(step);
            for (int c = 0; c < m_columns.size(); ++c) {
                if (!addCell(writer, m_statement, c, m_columns[c]))
                    m_connection.fail(SQLITE_NOMEM);
            }
        }
        return true;
    }

private:
    SqliteConnection &m_connection;
    sqlite3_stmt *m_statement;
    const QList<Wire::DataPacket::Column> m_columns;
    bool m_done = false;
};

SqliteConnection::SqliteConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options)
    : CompanyConnection(std::move(database), owned, options)
{
    const QVariant handle = m_database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("O driver SQLite não expõe a conexão nativa."));
    m_handle = *static_cast<sqlite3 *const *>(handle.data());
    m_path = sqlite3_db_filename(m_handle, "main");
    identify(m_path, m_device, m_inode);
    sqlite3_progress_handler(m_handle, progressSteps, &SqliteConnection::onProgress, this);
    sqlite3_busy_handler(m_handle, &SqliteConnection::onBusy, this);
}

// Statements are finalized before Qt closes the handle, which it could not
// otherwise; the handlers go with this object.
SqliteConnection::~SqliteConnection()
{
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    sqlite3_busy_timeout(m_handle, 5000);
}

bool SqliteConnection::isUsable()
{
    dev_t device;
    ino_t inode;
    return !isCancelled() && !m_failed && identify(m_path, device, inode) && device == m_device
           && inode == m_inode;
}

sqlite3_stmt *SqliteConnection::statement(const QByteArray &sql)
{
    if (sqlite3_stmt *kept = m_statements.value(sql))
        return kept;
    if (m_statements.size() >= maxStatements) {
        for (sqlite3_stmt *statement : std::as_const(m_statements))
            sqlite3_finalize(statement);
        m_statements.clear();
    }
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &prepared, nullptr)
        != SQLITE_OK)
        fail(sqlite3_errcode(m_handle));
    m_statements.insert(sql, prepared);
    return prepared;
}

void SqliteConnection::prepare(const PreparedQuery &query)
{
    statement(query.sql);
}

sqlite3_stmt *SqliteConnection::bound(const PreparedQuery &query)
{
    sqlite3_stmt *prepared = statement(query.sql);
    if (sqlite3_stmt_busy(prepared))
        throw EDatabaseError(QStringLiteral("A mesma consulta já está em andamento nesta conexão."));
    for (int i = 0; i < query.parameters.size(); ++i) {
        const QByteArray &value = query.parameters[i];
        if (sqlite3_bind_text(prepared, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail(sqlite3_errcode(m_handle));
    }
    return prepared;
}

std::unique_ptr<RowCursor> SqliteConnection::query(const PreparedQuery &query,
                                                   const QList<Wire::DataPacket::Column> &columns)
{
    sqlite3_stmt *prepared = bound(query);
    startStatement();
    return std::make_unique<Cursor>(*this, prepared, columns);
}

// A statement run whole: its deadline holds until it is reset, so that a
// failure is worded while the deadline still tells a time-out.
class SqliteConnection::WholeStatement
{
public:
    WholeStatement(SqliteConnection &connection, sqlite3_stmt *statement)
        : m_connection(connection), m_statement(statement)
    {
        m_connection.startStatement();
    }
    ~WholeStatement()
    {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
        m_connection.endStatement();
    }

private:
    SqliteConnection &m_connection;
    sqlite3_stmt *m_statement;
};

void SqliteConnection::eachText(const PreparedQuery &query, qint64 every, const std::function<void(QByteArray)> &take)
{
    sqlite3_stmt *prepared = bound(query);
    const WholeStatement running(*this, prepared);
    int step;
    for (qint64 row = 1; (step = sqlite3_step(prepared)) == SQLITE_ROW; ++row) {
        if (row % every == 0)
            take(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(prepared, 0)),
                            sqlite3_column_bytes(prepared, 0)));
    }
    if (step != SQLITE_DONE)
        fail(step);
}

// In rollback-journal mode (the default) a reader's shared lock keeps every
// writer from committing: connections that begin reading while the first
// holds its lock all see the state it sees. In WAL mode readers do not hold
// writers back, and sharing a view would need SQLite's snapshot API, which
// Debian's build lacks.
std::optional<QByteArray> SqliteConnection::beginSharedRead()
{
    const QList<QByteArray> mode = texts({"PRAGMA journal_mode", {}});
    if (mode.isEmpty() || mode.first().compare("wal", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    beginRead();
    return QByteArray();
}

void SqliteConnection::joinSharedRead(const QByteArray &)
{
    beginRead();
}

// A read takes the shared lock, and the transaction keeps it.
void SqliteConnection::beginRead()
{
    const WholeStatement running(*this, nullptr);
    const int result = sqlite3_exec(m_handle, "BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        return;
    try {
        fail(result); // worded before the rollback clears SQLite's message
    } catch (...) {
        endSharedRead();
        throw;
    }
}

void SqliteConnection::endSharedRead()
{
    if (!sqlite3_get_autocommit(m_handle) && sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(m_handle))
        m_failed = true;
}

void SqliteConnection::fail(int code)
{
    if (code == SQLITE_INTERRUPT || code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        if (isCancelled())
            throw EDatabaseError(cancelledMessage());
        if (isOverdue())
            throw EDatabaseError(timeoutMessage());
    } else {
        // The file changed under the connection (truncated, damaged, its
        // schema gone): SQLite may keep its stale view of it even once the
        // file is repaired, so the next call gets a connection of its own.
        m_failed = true;
    }
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

void SqliteConnection::interrupt()
{
    sqlite3_interrupt(m_handle);
}

int SqliteConnection::onProgress(void *connection)
{
    const auto *self = static_cast<SqliteConnection *>(connection);
    return self->isCancelled() || self->isOverdue();
}

// Another process holds the lock: wait for it in short sleeps, as long as
// the statement's deadline allows and nobody cancels it; outside a
// statement of ours, about as long as Qt's own busy time-out.
int SqliteConnection::onBusy(void *connection, int attempts)
{
    const auto *self = static_cast<SqliteConnection *>(connection);
    constexpr int attemptsOutsideStatements = 500;
    if (self->isCancelled() || self->isOverdue()
        || (self->m_deadline.isForever() && attempts > attemptsOutsideStatements))
        return 0;
    QThread::msleep(attempts < 10 ? 1 : 10);
    return 1;
}
