/*
 * Runs the statement through QSqlQuery and turns each row's values into packet cells, choosing the
 * conversion by column kind. Parameters are bound by position in list order, and rows are read
 * once, front to back. An error at prepare, execution or fetch ends in an Exception, and nothing
 * here takes back the rows already appended.
 */
#include "QtSqlStreamer.h"

#include "PacketCells.h"
#include "TDateTime.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

[[noreturn]] void fail(const QSqlQuery &query)
{
    throw Exception(QStringLiteral("Falha na consulta de CHT: %1").arg(query.lastError().text()));
}

// Drivers with a timestamp type give a QDateTime; SQLite gives the stored text.
void addDateTime(Wire::DataPacket::Writer &writer, const QVariant &value, const QByteArray &column)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return writer.addDateTime(TDateTime::fromDateTime(value.toDateTime()).Val);
    PacketCells::addTimestampText(writer, value.toString().toStdString(), column);
}

void addCell(Wire::DataPacket::Writer &writer, const QVariant &value, const Wire::DataPacket::Column &column)
{
    if (value.isNull())
        return writer.addNull();
    switch (column.kind) {
    case Wire::DataPacket::ColumnKind::String: {
        const QByteArray utf8 = value.toString().toUtf8();
        return PacketCells::addText(writer, utf8.constData(), utf8.size(), column.size);
    }
    case Wire::DataPacket::ColumnKind::DateTime:
        return addDateTime(writer, value, column.name);
    case Wire::DataPacket::ColumnKind::Float:
        return writer.addFloat(value.toDouble());
    }
}

} // namespace

void QtSqlStreamer::stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                           Wire::DataPacket::Writer &writer)
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromUtf8(statement.sql)))
        fail(query);
    for (const QByteArray &parameter : statement.parameters)
        query.addBindValue(QString::fromUtf8(parameter));
    if (!query.exec())
        fail(query);
    while (query.next()) {
        for (int c = 0; c < columns.size(); ++c)
            addCell(writer, query.value(c), columns[c]);
    }
    // next() returns false both at the end and on an error, so only lastError() tells a result cut
    // short from a complete one.
    if (query.lastError().isValid())
        fail(query);
}
