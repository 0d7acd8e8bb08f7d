#pragma once

#include "ResultStreamer.h"

// Reads rows through QSqlQuery: works with any Qt driver, at the price of a
// QVariant and usually a QString per cell.
class QtSqlStreamer : public ResultStreamer
{
public:
    explicit QtSqlStreamer(QSqlDatabase database) : m_database(std::move(database)) {}
    void stream(const ConsultaCHTStatement &statement, const QList<Wire::DataPacket::Column> &columns,
                Wire::DataPacket::Writer &writer) override;

private:
    QSqlDatabase m_database;
};
