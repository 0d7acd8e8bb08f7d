#include "ParallelConsultaCHTStream.h"

#include "ChtColumns.h"
#include "ConsultaCHTStream.h"

ParallelConsultaCHTStream::ParallelConsultaCHTStream(std::vector<Reader> readers, PreparedQuery whole,
                                                     ConsultaCHTStatement::SampledQuery splitPoints, qsizetype partSize)
    : m_readers(std::move(readers)), m_whole(std::move(whole)), m_splitPoints(std::move(splitPoints)),
      m_partSize(partSize), m_piecesAhead(2 * qsizetype(m_readers.size()))
{
    Wire::DataPacket::Writer columns(Cht::resultColumns());
    m_columnHeaders = columns.takeBody();
    m_threads.reserve(m_readers.size());
    for (const Reader &reader : m_readers)
        m_threads.emplace_back([this, connection = reader.connection, samples = m_threads.empty()] {
            read(*connection, samples);
        });
}

ParallelConsultaCHTStream::~ParallelConsultaCHTStream()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_pieceTaken.notify_all();
    finishReaders();
}

// Each reader ends its shared read before its thread does, so once they are
// joined nobody uses the connections but their owners.
void ParallelConsultaCHTStream::finishReaders()
{
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
    m_readers.clear();
}

// The column headers go before the first rows.
bool ParallelConsultaCHTStream::next(QByteArray &bytes, qsizetype)
{
    const bool more = nextRows(bytes);
    if (!m_columnHeadersSent) {
        m_columnHeadersSent = true;
        bytes.prepend(m_columnHeaders);
    }
    return more;
}

bool ParallelConsultaCHTStream::nextRows(QByteArray &bytes)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        if (m_sending == qsizetype(m_pieces.size())) {
            if (m_allPieces) {
                // Nothing is left to read: the readers are on their way out.
                lock.unlock();
                finishReaders();
                bytes.clear();
                return false;
            }
            m_partReady.wait(lock);
            continue;
        }
        Piece &piece = m_pieces[size_t(m_sending)];
        if (!piece.parts.empty()) {
            bytes = std::move(piece.parts.front());
            piece.parts.pop_front();
            return true;
        }
        if (piece.done) {
            m_rows += piece.rows;
            ++m_sending;
            m_pieceTaken.notify_all();
            continue;
        }
        m_partReady.wait(lock);
    }
}

QByteArray ParallelConsultaCHTStream::head() const
{
    return Wire::DataPacket::header(int(Cht::resultColumns().size()), int(m_rows));
}

// One reader thread: the split points first if it samples them, then
// pieces, one after the other, until none is left; then the connection's
// shared read ends, on the thread that read with it.
void ParallelConsultaCHTStream::read(CompanyConnection &connection, bool samples)
{
    try {
        if (samples)
            sample(connection);
        while (const std::optional<std::pair<qsizetype, PreparedQuery>> piece = takePiece())
            readPiece(connection, piece->first, piece->second);
    } catch (const Stopped &) {
    } catch (const EDatabaseError &error) {
        failWith(std::make_exception_ptr(ConsultaCHTStream::failure(error)));
    } catch (...) {
        failWith(std::current_exception());
    }
    connection.endSharedRead();
}

// Each point ends a piece as soon as it is read; the query's own end ends the last.
void ParallelConsultaCHTStream::sample(CompanyConnection &connection)
{
    connection.eachText(m_splitPoints.query, m_splitPoints.every, [this](const QByteArray &point) {
        if (m_stop)
            throw Stopped();
        addPiece(point);
    });
    addPiece(std::nullopt);
}

void ParallelConsultaCHTStream::addPiece(const std::optional<QByteArray> &to)
{
    {
        std::lock_guard lock(m_mutex);
        const QByteArray from = m_pieces.empty() ? m_whole.parameters.at(0) : m_pieces.back().query.parameters.at(1);
        m_pieces.emplace_back().query = ConsultaCHTStatement::piece(m_whole, from, to);
        m_allPieces = !to;
    }
    // The last one also tells the readers without a piece that none will come.
    if (to)
        m_pieceTaken.notify_one();
    else
        m_pieceTaken.notify_all();
    m_partReady.notify_one();
}

// The next piece, once its end is known and it is near enough to the one
// being sent.
std::optional<std::pair<qsizetype, PreparedQuery>> ParallelConsultaCHTStream::takePiece()
{
    std::unique_lock lock(m_mutex);
    m_pieceTaken.wait(lock, [this] {
        const qsizetype known = qsizetype(m_pieces.size());
        return m_stop || (m_allPieces && m_nextToRead == known)
               || (m_nextToRead < known && m_nextToRead < m_sending + m_piecesAhead);
    });
    if (m_stop || m_nextToRead == qsizetype(m_pieces.size()))
        return std::nullopt;
    const qsizetype index = m_nextToRead++;
    return std::pair{index, m_pieces[size_t(index)].query};
}

void ParallelConsultaCHTStream::readPiece(CompanyConnection &connection, qsizetype index, const PreparedQuery &query)
{
    const QList<Wire::DataPacket::Column> &columns = Cht::resultColumns();
    Wire::DataPacket::Writer writer(columns, Wire::DataPacket::Writer::Layout::RowsOnly);
    const std::unique_ptr<RowCursor> cursor = connection.query(query, columns);
    for (bool more = true; more && !m_stop;) {
        more = cursor->fetch(writer, m_partSize);
        QByteArray part = writer.takeBody();
        {
            std::lock_guard lock(m_mutex);
            Piece &piece = m_pieces[size_t(index)];
            if (!part.isEmpty())
                piece.parts.push_back(std::move(part));
            piece.done = !more;
            piece.rows = writer.rowCount();
        }
        m_partReady.notify_one();
    }
}

void ParallelConsultaCHTStream::failWith(std::exception_ptr failure)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_failure)
            m_failure = std::move(failure);
        m_stop = true;
    }
    m_partReady.notify_one();
    m_pieceTaken.notify_all();
}
