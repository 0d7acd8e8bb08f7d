#pragma once

#include "ResultStreamer.h"

struct pg_conn;

// Reads rows through libpq on the connection's own handle, row by row and in
// binary form: texts are the UTF-8 bytes, timestamps and doubles fixed-width
// numbers, so no cell is parsed from text or boxed into a QVariant.
class PostgresStreamer : public ResultStreamer
{
public:
    explicit PostgresStreamer(pg_conn *connection) : m_connection(connection) {}
    void stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                Wire::DataPacket::Writer &writer) override;

private:
    pg_conn *m_connection;
};
