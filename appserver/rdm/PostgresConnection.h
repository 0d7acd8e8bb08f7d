#pragma once

#include "CompanyConnection.h"

#include <QHash>

#include <optional>

struct pg_conn;
struct pg_cancel;

// PostgreSQL through libpq on the connection's own handle: statements
// prepared by name once per connection, values sent as parameters of the
// protocol, rows read one at a time in binary form (texts as their UTF-8
// bytes, timestamps and doubles as fixed-width numbers). The statement
// time-out is the server's own statement_timeout.
class PostgresConnection : public CompanyConnection
{
public:
    PostgresConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::PostgreSQL; }
    std::unique_ptr<RowCursor> query(const PreparedQuery &query,
                                     const QList<Wire::DataPacket::Column> &columns) override;
    void prepare(const PreparedQuery &query) override;
    void eachText(const PreparedQuery &query, qint64 every, const std::function<void(QByteArray)> &take) override;
    std::optional<QByteArray> beginSharedRead() override;
    void joinSharedRead(const QByteArray &token) override;
    void endSharedRead() override;
    // False once cancelled or when the link to the server is found broken:
    // a server that restarted has closed it, which a look at the socket
    // tells before any statement is sent.
    bool isUsable() override;

private:
    class Cursor;

    const QByteArray &statementName(const PreparedQuery &query);
    void run(const char *sql);
    void usePlans(PreparedQuery::Planning planning);
    [[noreturn]] void fail(const char *problem, const char *sqlState = nullptr);
    void interrupt() override;

    pg_conn *m_handle = nullptr;
    pg_cancel *m_cancel = nullptr;
    QHash<QByteArray, QByteArray> m_statementNames;
    std::optional<PreparedQuery::Planning> m_planning;
};
