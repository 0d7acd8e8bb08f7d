#pragma once

#include "CompanyConnection.h"

#include <QHash>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

// SQLite through its C API on the connection's own handle: cells go from
// SQLite's buffers straight into the packet. The statement time-out and
// cancellation act through SQLite's progress and busy handlers, so a
// statement waiting on another process's lock is held to them too.
class SqliteConnection : public CompanyConnection
{
public:
    SqliteConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::SQLite; }
    std::unique_ptr<RowCursor> query(const PreparedQuery &query,
                                     const QList<Wire::DataPacket::Column> &columns) override;
    void prepare(const PreparedQuery &query) override;
    void eachText(const PreparedQuery &query, qint64 every, const std::function<void(QByteArray)> &take) override;
    std::optional<QByteArray> beginSharedRead() override;
    void joinSharedRead(const QByteArray &token) override;
    void endSharedRead() override;
    // False once cancelled or failed, or when the path no longer names the
    // file this connection reads (removed, renamed away, replaced).
    bool isUsable() override;

private:
    class Cursor;
    class WholeStatement;

    sqlite3_stmt *statement(const QByteArray &sql);
    // The query's statement with its values bound, ready to step.
    sqlite3_stmt *bound(const PreparedQuery &query);
    void beginRead();
    [[noreturn]] void fail(int code);
    void interrupt() override;
    static int onProgress(void *connection);
    static int onBusy(void *connection, int attempts);

    sqlite3 *m_handle = nullptr;
    QByteArray m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QHash<QByteArray, sqlite3_stmt *> m_statements;
    bool m_failed = false;
};
