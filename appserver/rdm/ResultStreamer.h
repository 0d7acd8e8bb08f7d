#pragma once

#include "ConsultaCHTStatement.h"
#include "DataPacket.h"

#include <QSqlDatabase>

#include <memory>

// Runs a statement and appends each result row to a packet writer, one cell
// per column in the columns' order and kinds. Throws Exception with the
// driver's error.
class ResultStreamer
{
public:
    virtual ~ResultStreamer() = default;
    virtual void stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                        Wire::DataPacket::Writer &writer) = 0;

    // The fastest reader the connection's driver offers: the driver's own API
    // for SQLite and PostgreSQL, Qt's generic rows for anything else.
    static std::unique_ptr<ResultStreamer> forDatabase(QSqlDatabase database);
};
