#pragma once

#include "ResultStreamer.h"

struct sqlite3;

// Reads rows through the SQLite C API on the connection's own handle: cells
// go from SQLite's buffers straight into the packet, with no QVariant or
// QString per cell.
class SqliteStreamer : public ResultStreamer
{
public:
    explicit SqliteStreamer(sqlite3 *connection) : m_connection(connection) {}
    void stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                Wire::DataPacket::Writer &writer) override;

private:
    [[noreturn]] void fail() const;

    sqlite3 *m_connection;
};
