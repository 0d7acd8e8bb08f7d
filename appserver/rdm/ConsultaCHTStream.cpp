/*
 * Passes rows from a database cursor through a packet writer in parts, releasing the cursor as
 * soon as it ends or fails.
 */
#include "ConsultaCHTStream.h"

#include "ChtColumns.h"

ConsultaCHTStream::ConsultaCHTStream(std::unique_ptr<RowCursor> cursor)
    : m_writer(Cht::resultColumns()), m_cursor(std::move(cursor))
{
}

bool ConsultaCHTStream::next(QByteArray &bytes, qsizetype wanted)
{
    bool more = false;
    try {
        // Without a cursor, after the end or a database failure, nothing is fetched and the result
        // is false.
        more = m_cursor && m_cursor->fetch(m_writer, wanted);
    } catch (const EDatabaseError &error) {
        // Dropping the cursor before throwing stops the statement and frees its connection.
        m_cursor.reset();
        throw failure(error);
    }
    bytes = m_writer.takeBody();
    // The statement ends with its last row: its locks go before the last bytes.
    if (!more)
        m_cursor.reset();
    return more;
}

Exception ConsultaCHTStream::failure(const EDatabaseError &error)
{
    return Exception(QStringLiteral("Falha na consulta de CHT: %1").arg(error.Message()));
}
