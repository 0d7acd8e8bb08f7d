/*
 * Runs one SQL statement and packs its rows as text through one of three readers. The connection's
 * native handle decides between the SQLite and PostgreSQL readers; QSqlQuery serves the rest, and
 * takes over when the PostgreSQL reader returns nothing. Each reader lists the columns, builds the
 * writer from them, then adds one value or null per column, row by row. No call marks the end of a
 * row, so the number and order of values must match the columns.
 */
#include "TextRows.h"

#include "DataPacket.h"
#include "SysUtils.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <optional>

namespace TextRows {
namespace {

Wire::DataPacket::Column textColumn(const QString &name)
{
    // Upper case is applied to the Unicode text before encoding, so accented letters are raised
    // too: "descrição" becomes "DESCRIÇÃO".
    return {name.toUpper().toUtf8(), Wire::DataPacket::ColumnKind::String, 0};
}

QByteArray throughQSqlQuery(const QSqlDatabase &database, const QString &sql, int maxRecords)
{
    QSqlQuery query(database);
    // Must come before exec; it lets the driver avoid caching rows that are read once, in order.
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw Exception(query.lastError().text());
    const QSqlRecord record = query.record();
    QList<Wire::DataPacket::Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append(textColumn(record.fieldName(i)));
    Wire::DataPacket::Writer writer(columns);
    // next() is tested before the limit, so with maxRecords 2 a third row may be fetched, but it
    // is not written.
    for (int rows = 0; query.next() && (maxRecords == 0 || rows < maxRecords); ++rows)
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                writer.addNull();
            else
                writer.addString(value.toString().toUtf8());
        }
    return writer.finish();
}

struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

[[noreturn]] void sqliteError(sqlite3 *handle)
{
    // The message is copied into the exception before unwinding finalizes the statement, while the
    // handle still holds it.
    throw Exception(QString::fromUtf8(sqlite3_errmsg(handle)));
}

// One cell as QSqlQuery would have read it, then made text: the SQLite
// driver reads integers as qint64, reals as double, blobs as bytes.
void addSqliteCell(sqlite3_stmt *statement, int column, Wire::DataPacket::Writer &writer)
{
    // The type has to be asked before any column is read, because SQLite leaves it undefined after
    // a conversion.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        writer.addNull();
        break;
    case SQLITE_INTEGER:
        writer.addString(QByteArray::number(sqlite3_column_int64(statement, column)));
        break;
    case SQLITE_FLOAT:
        // QVariant gives the shortest text that reads back as the same number, so 2.0 becomes "2".
        writer.addString(QVariant(sqlite3_column_double(statement, column)).toString().toUtf8());
        break;
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        // The length is asked after the pointer, the order SQLite advises. An empty blob comes as
        // a null pointer with length 0 and gives an empty text, not a null.
        const QByteArray blob(bytes, sqlite3_column_bytes(statement, column));
        writer.addString(QVariant(blob).toString().toUtf8());
        break;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        writer.addString(text, sqlite3_column_bytes(statement, column));
        break;
    }
    }
}

QByteArray throughSqlite(sqlite3 *handle, const QString &sql, int maxRecords)
{
    // Kept in a local because tail points into this buffer after the prepare.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *prepared = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, &tail) != SQLITE_OK)
        sqliteError(handle);
    // Owns the statement from here on, so the throws below still finalize it. A failed prepare
    // leaves nothing to free.
    const Statement statement(prepared);
    // As the Qt driver: one statement at a time.
    if (!QByteArrayView(tail, text.constData() + text.size() - tail).trimmed().isEmpty())
        throw Exception(QStringLiteral("Unable to execute multiple statements at a time"));
    // SQLite prepares blank or comment-only text successfully but yields no statement.
    if (!statement)
        throw Exception(QStringLiteral("Unable to execute statement"));
    const int count = sqlite3_column_count(prepared);
    QList<Wire::DataPacket::Column> columns;
    for (int i = 0; i < count; ++i)
        columns.append(textColumn(QString::fromUtf8(sqlite3_column_name(prepared, i)).remove(QLatin1Char('"'))));
    Wire::DataPacket::Writer writer(columns);
    // The limit is tested before stepping, so SQLite does not compute a row beyond it.
    for (int rows = 0; maxRecords == 0 || rows < maxRecords; ++rows) {
        const int step = sqlite3_step(prepared);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            sqliteError(handle);
        for (int i = 0; i < count; ++i)
            addSqliteCell(prepared, i, writer);
    }
    return writer.finish();
}

struct Clear
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, Clear>;

// The types whose text PostgreSQL sends as the Qt driver's value would read:
// texts, and integers in decimal. Others (numeric, booleans, dates) the
// driver converts on its own terms.
bool sentAsQtReads(Oid type)
{
    // PostgreSQL's fixed numbers for its built-in types, spelled out here because libpq-fe.h does
    // not define them.
    constexpr Oid name = 19, int8 = 20, int2 = 21, int4 = 23, text = 25, bpchar = 1042, varchar = 1043;
    for (Oid plain : {name, int8, int2, int4, text, bpchar, varchar})
        if (type == plain)
            return true;
    return false;
}

// The rows, or nothing when a column is of a type left to the Qt driver.
std::optional<QByteArray> throughPostgres(PGconn *handle, const QString &sql, int maxRecords)
{
    // PQexec holds the whole result in memory, so maxRecords limits what is written, not what is
    // fetched. Should it return null, PQresultStatus reports a fatal error and the check below
    // raises.
    const Result result(PQexec(handle, sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    // A statement without a result set is a success too; it has no fields and gives a packet with
    // no columns or rows.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw Exception(QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed());
    const int count = PQnfields(result.get());
    QList<Wire::DataPacket::Column> columns;
    for (int i = 0; i < count; ++i) {
        if (!sentAsQtReads(PQftype(result.get(), i)))
            return std::nullopt;
        columns.append(textColumn(QString::fromUtf8(PQfname(result.get(), i))));
    }
    Wire::DataPacket::Writer writer(columns);
    const int rows = maxRecords == 0 ? PQntuples(result.get()) : std::min(maxRecords, PQntuples(result.get()));
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < count; ++i) {
            // The null test is needed because PQgetvalue returns an empty string for a null as
            // well.
            if (PQgetisnull(result.get(), row, i))
                writer.addNull();
            else
                writer.addString(PQgetvalue(result.get(), row, i), PQgetlength(result.get(), row, i));
        }
    return writer.finish();
}

// The connection's own handle of that type, when it is one. The drivers
// name the types as their libraries declare them (PGconn is struct pg_conn).
template <typename Handle>
Handle *nativeHandle(const QSqlDatabase &database, const char *typeName)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of a pointer. The name
    // comparison above is what makes this cast valid.
    return *static_cast<Handle *const *>(handle.constData());
}

} // namespace

QByteArray packet(const QSqlDatabase &database, const QString &sql, int maxRecords)
{
    if (auto *handle = nativeHandle<sqlite3>(database, "sqlite3*"))
        return throughSqlite(handle, sql, maxRecords);
    if (auto *handle = nativeHandle<PGconn>(database, "pg_conn*"))
        if (std::optional<QByteArray> rows = throughPostgres(handle, sql, maxRecords))
            return *rows;
    return throughQSqlQuery(database, sql, maxRecords);
}

} // namespace TextRows
