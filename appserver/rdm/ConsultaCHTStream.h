#pragma once

#include "CompanyConnection.h"
#include "DataPacket.h"
#include "ResultStream.h"

// The packet of GetConsultaCHT as a stream: rows are fetched as the client
// takes the packet's bytes, a part at a time, and the packet's header, with
// its row count, comes last.
class ConsultaCHTStream : public ResultStream
{
public:
    explicit ConsultaCHTStream(std::unique_ptr<RowCursor> cursor);

    bool next(QByteArray &bytes, qsizetype wanted) override;
    QByteArray head() const override { return m_writer.head(); }
    qint64 rows() const override { return m_writer.rowCount(); }

    // What the user reads when the database fails the query.
    static Exception failure(const EDatabaseError &error);

private:
    Wire::DataPacket::Writer m_writer;
    std::unique_ptr<RowCursor> m_cursor;
};
