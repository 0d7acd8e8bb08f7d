/*
 * Turns rows of variants into packet bytes by feeding a DataPacket::Writer cell by cell. The
 * writer is told no column, so the values of a row must stand in column order.
 */
#include "PacketBuilder.h"

namespace PacketBuilder {

QByteArray build(const QList<DataPacket::Column> &columns, const Rows &rows)
{
    DataPacket::Writer writer(columns);
    for (const auto &row : rows) {
        for (qsizetype c = 0; c < qsizetype(row.size()); ++c) {
            // Null and text are told by the variant itself. A double fits two kinds, so the column
            // decides: 45000.5 under DATA is written as a date-time, under VALOR as a float.
            const Value &value = row[size_t(c)];
            if (std::holds_alternative<Null>(value))
                writer.addNull();
            else if (const auto *text = std::get_if<QByteArray>(&value))
                writer.addString(*text);
            else if (columns[c].kind == DataPacket::ColumnKind::DateTime)
                writer.addDateTime(std::get<double>(value));
            else
                writer.addFloat(std::get<double>(value));
        }
    }
    return writer.finish();
}

QList<DataPacket::Column> sampleColumns()
{
    return {{"NOME", DataPacket::ColumnKind::String, 10},
            {"DATA", DataPacket::ColumnKind::DateTime, 0},
            {"VALOR", DataPacket::ColumnKind::Float, 0}};
}

} // namespace PacketBuilder
