#pragma once

#include "CompanyDatabase.h"
#include "DataPacket.h"
#include "DatabaseConnection.h"
#include "SysUtils.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A failure of the database or of the link to it, in words for the user.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};

// A large result read over several connections at once, each reading
// pieces of it (docs/consulta-cht.md).
struct ParallelReads
{
    // Connections one call reads with; 1: never split.
    int degree = defaultDegree();
    // Results of fewer rows are read on one connection.
    qint64 minRows = 20'000;
    // Rows in each piece, about: what a connection reads in one statement.
    qint64 rowsPerPiece = 4'096;

    // As many as the processors, at most 4.
    static int defaultDegree();
};

struct ServerDatabaseOptions
{
    // A statement that has not delivered its last row this long after it
    // began is cancelled; 0: never.
    int statementTimeoutMs = 60'000;
    ParallelReads parallelReads;
};

// SQL text with "?" placeholders and the values for them, all as UTF-8 text.
struct PreparedQuery
{
    QByteArray sql;
    QList<QByteArray> parameters;
    // How the database plans it, where it can choose (PostgreSQL; SQLite
    // plans each statement once).
    enum class Planning {
        // Once for any values, each row's other tables looked up by key: a
        // query of few rows, for which planning would cost more than running.
        OnceByKey,
        // Once for any values, with every join method.
        Once,
        // For its own values at every call: a large query, beside which
        // planning costs little, and for which a plan made for any values is
        // a poor one.
        ForTheseValues,
    };
    Planning planning = Planning::Once;
};

// The rows of a running statement, added to a packet writer as they are
// fetched. Destroying it early stops the statement and frees the connection.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    // Adds rows, one cell per column, until the writer buffers
    // at least `untilBytes`; false once the last row is in. Throws
    // EDatabaseError, or Exception for a cell that cannot be a packet cell.
    virtual bool fetch(Wire::DataPacket::Writer &writer, qsizetype untilBytes) = 0;
};

// A server connection to the company database: opened read-only through
// CompanyDatabase::open, then used through the driver's own API (SQLite's or
// libpq) on Qt's handle. Every value is bound as a parameter of the
// database's protocol, never written into SQL text. Each statement is
// prepared once per connection and kept for the calls that follow; a
// statement runs under the time-out of the options and can be cancelled
// from another thread.
class CompanyConnection : public DatabaseConnection
{
public:
    enum class Dialect { SQLite, PostgreSQL };

    // Process-wide settings of SQLite for many threads, each with its own
    // connections: memory statistics off, as they serialise every allocation
    // of every thread on one mutex. Call before any connection is opened.
    static void configureProcess();

    // Throws EDatabaseError when the database cannot be opened.
    static std::unique_ptr<CompanyConnection> open(const DatabaseSettings &settings,
                                                   const ServerDatabaseOptions &options);
    // Over a connection that the caller opened and keeps open (tests,
    // benchmarks): closed by the caller, never reopened.
    static std::unique_ptr<CompanyConnection> adopt(QSqlDatabase database, const ServerDatabaseOptions &options = {});
    // The connection a call was given; throws when it is of another kind.
    static CompanyConnection &of(DatabaseConnection &connection);

    ~CompanyConnection() override;

    virtual Dialect dialect() const = 0;
    // Runs the query, whose result has the given columns: their kinds say how
    // each cell is read, a text's size where it is cut (in code points).
    virtual std::unique_ptr<RowCursor> query(const PreparedQuery &query,
                                             const QList<Wire::DataPacket::Column> &columns) = 0;
    // Prepares the query without running it: a start-up check of the schema.
    virtual void prepare(const PreparedQuery &query) = 0;
    // The first column of the query's rows, as text: of every row, or of
    // every `every`-th one (the `every`-th, the 2 × `every`-th, ...), handed
    // to `take` as they are read.
    virtual void eachText(const PreparedQuery &query, qint64 every, const std::function<void(QByteArray)> &take) = 0;
    QList<QByteArray> texts(const PreparedQuery &query, qint64 every = 1);

    // Several connections that read one result share one view of the data:
    // the first begins a read transaction and gets a token, the others join
    // its view with the token, and each ends its own. The statements in
    // between see the data as it was when the first began. Nothing when the
    // database cannot share a view between connections.
    virtual std::optional<QByteArray> beginSharedRead() = 0;
    virtual void joinSharedRead(const QByteArray &token) = 0;
    // Never throws: a connection that cannot end it is no longer usable.
    virtual void endSharedRead() = 0;

    const ServerDatabaseOptions &options() const { return m_options; }

    void cancel() override;

protected:
    CompanyConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options);

    // The statement's deadline, from its start; none between statements.
    void startStatement()
    {
        m_deadline = m_options.statementTimeoutMs > 0 ? QDeadlineTimer(m_options.statementTimeoutMs)
                                                      : QDeadlineTimer(QDeadlineTimer::Forever);
    }
    void endStatement() { m_deadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    bool isCancelled() const { return m_cancelled; }
    bool isOverdue() const { return m_deadline.hasExpired(); }
    // What the user reads when a statement was cancelled or ran out of time.
    QString cancelledMessage() const;
    QString timeoutMessage() const;
    virtual void interrupt() = 0;

    QSqlDatabase m_database;
    const ServerDatabaseOptions m_options;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};

private:
    std::atomic<bool> m_cancelled = false;
    bool m_owned;
};
