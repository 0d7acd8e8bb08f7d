/*
 * Compiles the statement, binds its parameters as text and steps through the rows, reading each
 * cell in the form its column kind needs. The error text comes from the connection, so fail() has
 * to run before another SQLite call replaces it.
 */
#include "SqliteStreamer.h"

#include "PacketCells.h"

#include <sqlite3.h>

#include <memory>

namespace {
struct Finalize
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

void addCell(Wire::DataPacket::Writer &writer, sqlite3_stmt *row, int index, const Wire::DataPacket::Column &column)
{
    // Asked before any conversion: a NULL read as a double would come out as 0.0.
    if (sqlite3_column_type(row, index) == SQLITE_NULL)
        return writer.addNull();
    switch (column.kind) {
    case Wire::DataPacket::ColumnKind::String:
        return PacketCells::addText(writer, reinterpret_cast<const char *>(sqlite3_column_text(row, index)),
                                    sqlite3_column_bytes(row, index), column.size);
    case Wire::DataPacket::ColumnKind::DateTime:
        return PacketCells::addTimestampText(
            writer, {reinterpret_cast<const char *>(sqlite3_column_text(row, index)),
                     size_t(sqlite3_column_bytes(row, index))}, column.name);
    case Wire::DataPacket::ColumnKind::Float:
        return writer.addFloat(sqlite3_column_double(row, index));
    }
}
} // namespace

void SqliteStreamer::stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                            Wire::DataPacket::Writer &writer)
{
    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare_v2(m_connection, statement.sql.constData(), int(statement.sql.size()), &prepared, nullptr)
        != SQLITE_OK)
        fail();
    // Finalizes on return and on a throw; fail() has copied the message by the time unwinding gets
    // here.
    const Statement guard(prepared);
    for (int i = 0; i < statement.parameters.size(); ++i) {
        const QByteArray &value = statement.parameters[i];
        // SQLite counts parameters from 1, so parameters[0] goes to index 1. SQLITE_STATIC makes
        // it keep the pointer without copying, so the parameter list must stay unchanged until the
        // last step.
        if (sqlite3_bind_text(prepared, i + 1, value.constData(), int(value.size()), SQLITE_STATIC) != SQLITE_OK)
            fail();
    }
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c)
            addCell(writer, prepared, c, columns[c]);
    }
    // Any code but SQLITE_ROW ends the loop; only SQLITE_DONE means every row was read.
    if (step != SQLITE_DONE)
        fail();
}

void SqliteStreamer::fail() const
{
    throw Exception(QStringLiteral("Falha na consulta de CHT: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_connection))));
}
