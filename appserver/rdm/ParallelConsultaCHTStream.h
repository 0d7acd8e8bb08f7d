#pragma once

#include "CompanyConnection.h"
#include "ConsultaCHTStatement.h"
#include "ResultStream.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The packet of GetConsultaCHT read over several connections at once: the
// query cut by date into pieces at its split points (ConsultaCHTStatement),
// which the first connection reads while the others already read the first
// pieces; a thread per connection reading the next piece nobody has taken,
// and the pieces' rows
// handed out in piece order, so the packet is byte for byte the one a single
// connection makes. The readers run at most a few pieces ahead of the piece
// being sent, so the memory held is a few pieces whatever the result's size,
// and a client that stops reading stops them too. Once the last part is out
// the readers are done and their connections free, whether or not the
// stream is kept.
class ParallelConsultaCHTStream : public ResultStream
{
public:
    // A connection that a reader thread reads with, in a shared read begun
    // already (CompanyConnection::beginSharedRead), which that thread ends.
    // `keep` holds the connection for the call (a pool's lease); it goes on
    // the thread that reads the last part or, left early, destroys the stream.
    struct Reader
    {
        CompanyConnection *connection;
        std::shared_ptr<void> keep;
    };

    ParallelConsultaCHTStream(std::vector<Reader> readers, PreparedQuery whole,
                              ConsultaCHTStatement::SampledQuery splitPoints, qsizetype partSize);
    ~ParallelConsultaCHTStream() override;

    bool next(QByteArray &bytes, qsizetype wanted) override;
    QByteArray head() const override;
    qint64 rows() const override { return m_rows; }

private:
    struct Piece
    {
        PreparedQuery query;
        std::deque<QByteArray> parts;
        int rows = 0;
        bool done = false;
    };

    struct Stopped {};

    bool nextRows(QByteArray &bytes);
    void read(CompanyConnection &connection, bool samples);
    void sample(CompanyConnection &connection);
    void addPiece(const std::optional<QByteArray> &to);
    std::optional<std::pair<qsizetype, PreparedQuery>> takePiece();
    void readPiece(CompanyConnection &connection, qsizetype index, const PreparedQuery &query);
    void failWith(std::exception_ptr failure);
    void finishReaders();

    std::vector<Reader> m_readers;
    const PreparedQuery m_whole;
    const ConsultaCHTStatement::SampledQuery m_splitPoints;
    const qsizetype m_partSize;
    const qsizetype m_piecesAhead;
    QByteArray m_columnHeaders; // the packet's bytes after its header, before the rows
    bool m_columnHeadersSent = false;
    qint64 m_rows = 0;

    std::mutex m_mutex;
    std::condition_variable m_partReady;   // the sender waits on it
    std::condition_variable m_pieceTaken;  // the readers wait on it
    std::deque<Piece> m_pieces;
    bool m_allPieces = false; // the last split point is known
    qsizetype m_nextToRead = 0;
    qsizetype m_sending = 0;
    std::exception_ptr m_failure;
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_threads; // last: they start once the rest is ready
};
