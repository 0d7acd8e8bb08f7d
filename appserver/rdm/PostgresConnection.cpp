#include "PostgresConnection.h"

#include "PacketCells.h"

#include <QSqlDriver>
#include <QVariant>
#include <QtEndian>

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

struct Clear
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, Clear>;

constexpr double microsecondsPerDay = 86400.0 * 1e6;
// 2000-01-01, where PostgreSQL's binary timestamps count from, as an OLE date.
constexpr double postgresEpochOle = 36526.0;
// Type OIDs of pg_type that the binary cells are decoded as.
constexpr Oid timestampOid = 1114;
constexpr Oid float8Oid = 701;
constexpr char queryCanceled[] = "57014";

// Names are unique in the process, so connections adopted one after the
// other on one session never meet each other's statements.
std::atomic<quint64> statementNumbers{0};

// "?" placeholders numbered as libpq wants them: $1, $2, ...
QByteArray numberedPlaceholders(const QByteArray &sql)
{
    QByteArray numbered;
    int next = 1;
    for (char c : sql) {
        if (c == '?')
            numbered += '$' + QByteArray::number(next++);
        else
            numbered += c;
    }
    return numbered;
}

double oleFromTimestamp(const char *bytes, const QByteArray &column)
{
    const qint64 microseconds = qFromBigEndian<qint64>(bytes);
    if (microseconds == std::numeric_limits<qint64>::max() || microseconds == std::numeric_limits<qint64>::min())
        throw EDatabaseError(QStringLiteral("data infinita em %1").arg(QString::fromUtf8(column)));
    const double days = std::floor(microseconds / microsecondsPerDay);
    const double timeOfDay = (microseconds - days * microsecondsPerDay) / microsecondsPerDay;
    const double oleDays = days + postgresEpochOle;
    // Before the OLE epoch the time of day still counts forward from midnight.
    return oleDays < 0 ? oleDays - timeOfDay : oleDays + timeOfDay;
}

double doubleFrom(const char *bytes)
{
    const quint64 bits = qFromBigEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The binary decoding below is only right for these types; text columns come
// as their bytes whatever their character type.
void checkTypes(const PGresult *result, const QList<Wire::DataPacket::Column> &columns)
{
    if (PQnfields(result) != columns.size())
        throw EDatabaseError(QStringLiteral("a consulta devolveu %1 colunas em vez de %2")
                                 .arg(PQnfields(result))
                                 .arg(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        const Wire::DataPacket::ColumnKind kind = columns[c].kind;
        const Oid type = PQftype(result, c);
        if ((kind == Wire::DataPacket::ColumnKind::DateTime && type != timestampOid)
            || (kind == Wire::DataPacket::ColumnKind::Float && type != float8Oid))
            throw EDatabaseError(QStringLiteral("a coluna %1 tem um tipo inesperado (%2)")
                                     .arg(QString::fromUtf8(columns[c].name))
                                     .arg(type));
    }
}

void addCell(Wire::DataPacket::Writer &writer, const PGresult *result, int row, int index,
             const Wire::DataPacket::Column &column)
{
    if (PQgetisnull(result, row, index))
        return writer.addNull();
    const char *value = PQgetvalue(result, row, index);
    switch (column.kind) {
    case Wire::DataPacket::ColumnKind::String:
        return PacketCells::addText(writer, value, PQgetlength(result, row, index), column.size);
    case Wire::DataPacket::ColumnKind::DateTime:
        return writer.addDateTime(oleFromTimestamp(value, column.name));
    case Wire::DataPacket::ColumnKind::Float:
        return writer.addFloat(doubleFrom(value));
    }
}

} // namespace

// Rows come one at a time (libpq's single-row mode), so the packet grows
// while the server still sorts and sends, and a client that stops reading
// stops the rows where they are: in the database server's socket.
class PostgresConnection::Cursor : public RowCursor
{
public:
    Cursor(PostgresConnection &connection, const QList<Wire::DataPacket::Column> &columns)
        : m_connection(connection), m_columns(columns)
    {
    }

    // A statement left before its end is cancelled, and what it had sent is
    // read away, so the connection can take the next one.
    ~Cursor() override
    {
        if (!m_done) {
            char error[256];
            PQcancel(m_connection.m_cancel, error, sizeof error);
        }
        while (PGresult *result = PQgetResult(m_connection.m_handle))
            PQclear(result);
        m_connection.endStatement();
    }

    bool fetch(Wire::DataPacket::Writer &writer, qsizetype untilBytes) override
    {
        while (!m_done && writer.bufferedBytes() < untilBytes) {
            const Result result{PQgetResult(m_connection.m_handle)};
            if (!result) {
                m_done = true;
                break;
            }
            const ExecStatusType status = PQresultStatus(result.get());
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
                m_connection.fail(PQresultErrorMessage(result.get()),
                                  PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
            if (PQntuples(result.get()) == 0)
                continue;
            if (!m_typesChecked) {
                checkTypes(result.get(), m_columns);
                m_typesChecked = true;
            }
            // Should single-row mode be refused, every row comes in one result.
            for (int r = 0; r < PQntuples(result.get()); ++r) {
                for (int c = 0; c < m_columns.size(); ++c)
                    addCell(writer, result.get(), r, c, m_columns[c]);
            }
        }
        return !m_done;
    }

private:
    PostgresConnection &m_connection;
    const QList<Wire::DataPacket::Column> m_columns;
    bool m_typesChecked = false;
    bool m_done = false;
};

PostgresConnection::PostgresConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options)
    : CompanyConnection(std::move(database), owned, options)
{
    const QVariant handle = m_database.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        throw EDatabaseError(QStringLiteral("O driver PostgreSQL não expõe a conexão nativa."));
    m_handle = *static_cast<pg_conn *const *>(handle.data());
    if (qstrcmp(PQparameterStatus(m_handle, "integer_datetimes"), "on") != 0)
        throw EDatabaseError(QStringLiteral("o servidor PostgreSQL não usa datas inteiras (integer_datetimes)"));
    m_cancel = PQgetCancel(m_handle);
    run(QByteArray("SET statement_timeout = " + QByteArray::number(options.statementTimeoutMs)).constData());
}

PostgresConnection::~PostgresConnection()
{
    if (PQstatus(m_handle) == CONNECTION_OK) {
        for (const QByteArray &name : std::as_const(m_statementNames))
            PQclear(PQexec(m_handle, ("DEALLOCATE " + name).constData()));
        // An adopted session goes on with its own settings.
        if (m_planning)
            PQclear(PQexec(m_handle, "RESET plan_cache_mode; RESET enable_hashjoin; RESET enable_mergejoin"));
    }
    PQfreeCancel(m_cancel);
}

bool PostgresConnection::isUsable()
{
    if (isCancelled())
        return false;
    // Idle, the server sends nothing unless it is going away; what it sent
    // and its close are read here, before a statement would meet them.
    constexpr int maxReads = 8;
    pollfd socket{PQsocket(m_handle), POLLIN, 0};
    for (int reads = 0; reads < maxReads && socket.fd >= 0 && ::poll(&socket, 1, 0) > 0; ++reads) {
        if (!PQconsumeInput(m_handle))
            break;
        while (PGnotify *notice = PQnotifies(m_handle))
            PQfreemem(notice);
        socket.revents = 0;
        if (PQstatus(m_handle) != CONNECTION_OK)
            break;
    }
    return PQstatus(m_handle) == CONNECTION_OK;
}

// A statement planned once is prepared by name and planned at its first
// call, for any values. For a query of a day or two the plan joins by key:
// each row looks its client, employee and service type up through their
// primary keys. The planner's own choice for a plan that does not know the
// range, hashing the whole of each looked-up table at every call, took two
// to three times as long for the 24-row query, and planning each call's
// values took longer than running it. Longer ranges may hash; the longest
// are planned for their own values. These are the session's settings, so a
// statement is only ever run, and planned again after an invalidation, under
// the settings of its own kind; they change only when the kind does.
void PostgresConnection::usePlans(PreparedQuery::Planning planning)
{
    using Planning = PreparedQuery::Planning;
    if (m_planning == planning)
        return;
    const char *joins = planning == Planning::OnceByKey ? "SET enable_hashjoin = off; SET enable_mergejoin = off"
                                                         : "RESET enable_hashjoin; RESET enable_mergejoin";
    const char *cache = planning == Planning::ForTheseValues ? "SET plan_cache_mode = force_custom_plan"
                                                              : "SET plan_cache_mode = force_generic_plan";
    run(QByteArray(cache) + "; " + joins);
    m_planning = planning;
}

void PostgresConnection::run(const char *sql)
{
    const Result result{PQexec(m_handle, sql)};
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(PQresultErrorMessage(result.get()));
}

const QByteArray &PostgresConnection::statementName(const PreparedQuery &query)
{
    // Each kind of planning has statements of its own: their plans differ.
    const QByteArray key = QByteArray::number(int(query.planning)) + ' ' + query.sql;
    const auto kept = m_statementNames.constFind(key);
    if (kept != m_statementNames.constEnd())
        return kept.value();
    const QByteArray name = "cot_statement_" + QByteArray::number(++statementNumbers);
    const Result result{PQprepare(m_handle, name.constData(), numberedPlaceholders(query.sql).constData(),
                                  int(query.parameters.size()), nullptr)};
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        fail(PQresultErrorMessage(result.get()), PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
    return m_statementNames.insert(key, name).value();
}

void PostgresConnection::prepare(const PreparedQuery &query)
{
    statementName(query);
}

std::unique_ptr<RowCursor> PostgresConnection::query(const PreparedQuery &query,
                                                     const QList<Wire::DataPacket::Column> &columns)
{
    std::vector<const char *> values;
    for (const QByteArray &parameter : query.parameters)
        values.push_back(parameter.constData());
    usePlans(query.planning);
    // Parameters either way: the unnamed statement is planned for the values
    // it is sent with, a prepared one once for all.
    const bool unnamed = query.planning == PreparedQuery::Planning::ForTheseValues;
    const QByteArray numbered = unnamed ? numberedPlaceholders(query.sql) : QByteArray();
    const QByteArray &name = unnamed ? numbered : statementName(query);
    startStatement();
    const int sent = unnamed ? PQsendQueryParams(m_handle, numbered.constData(), int(values.size()), nullptr,
                                                 values.data(), nullptr, nullptr, 1)
                             : PQsendQueryPrepared(m_handle, name.constData(), int(values.size()), values.data(),
                                                   nullptr, nullptr, 1);
    if (!sent) {
        endStatement();
        fail(PQerrorMessage(m_handle));
    }
    PQsetSingleRowMode(m_handle);
    return std::make_unique<Cursor>(*this, columns);
}

void PostgresConnection::eachText(const PreparedQuery &query, qint64 every,
                                  const std::function<void(QByteArray)> &take)
{
    std::vector<const char *> values;
    for (const QByteArray &parameter : query.parameters)
        values.push_back(parameter.constData());
    const Result result{PQexecParams(m_handle, numberedPlaceholders(query.sql).constData(), int(values.size()), nullptr,
                                     values.data(), nullptr, nullptr, 0)};
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        fail(PQresultErrorMessage(result.get()), PQresultErrorField(result.get(), PG_DIAG_SQLSTATE));
    for (qint64 r = every - 1; r < PQntuples(result.get()); r += every)
        take(QByteArray(PQgetvalue(result.get(), int(r), 0), PQgetlength(result.get(), int(r), 0)));
}

// The first connection's snapshot, exported, is what the others import:
// PostgreSQL's own way for several sessions to read one state of the data.
std::optional<QByteArray> PostgresConnection::beginSharedRead()
{
    run("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    const QList<QByteArray> snapshot = texts({"SELECT pg_export_snapshot()", {}});
    if (snapshot.size() != 1)
        fail("pg_export_snapshot() não devolveu um instantâneo");
    return snapshot.first();
}

void PostgresConnection::joinSharedRead(const QByteArray &token)
{
    // The token goes into SQL text (SET TRANSACTION takes no parameter): it
    // must be what PostgreSQL names snapshots with, hex digits and dashes.
    const bool wellFormed = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-';
    });
    if (!wellFormed)
        throw EDatabaseError(QStringLiteral("instantâneo de leitura inválido"));
    run("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    run(("SET TRANSACTION SNAPSHOT '" + token + '\'').constData());
}

// A transaction that failed ends with ROLLBACK whatever is sent, which
// undoes the session settings made in it: they are made anew next time.
void PostgresConnection::endSharedRead()
{
    if (PQtransactionStatus(m_handle) != PQTRANS_IDLE)
        PQclear(PQexec(m_handle, "COMMIT"));
    m_planning.reset();
}

void PostgresConnection::fail(const char *problem, const char *sqlState)
{
    if (isCancelled())
        throw EDatabaseError(cancelledMessage());
    if (sqlState && qstrcmp(sqlState, queryCanceled) == 0)
        throw EDatabaseError(timeoutMessage());
    const QString text = QString::fromUtf8(problem).trimmed();
    if (PQstatus(m_handle) != CONNECTION_OK)
        throw EDatabaseError(QStringLiteral("a conexão com o banco de dados foi perdida (%1); a próxima chamada "
                                            "abrirá outra").arg(text));
    throw EDatabaseError(text);
}

void PostgresConnection::interrupt()
{
    char error[256];
    PQcancel(m_cancel, error, sizeof error);
}
