#pragma once

#include "DatabasePool.h"
#include "ResultStream.h"
#include "ServerLog.h"
#include "WireCodec.h"

#include <QByteArray>

#include <exception>
#include <memory>

// The answer to one request, handed out frame by frame as the socket takes
// them. Most answers are one frame. A streamed result goes out in parts of
// about partSize bytes, then the reply whose result is the stream's head
// (docs/protocol.md); a result that fits in one part goes as one reply as
// usual. A failure while streaming ends the answer with an error instead.
class OutgoingReply
{
public:
    static constexpr qsizetype partSize = 64 * 1024;

    // An answer made whole already.
    OutgoingReply(QByteArray frame, CallRecord record);
    // A call's result made as it is sent, with the database connection it
    // reads from, given back once the answer is complete.
    // A result that fits in one part is one reply within maxMessageSize;
    // one in parts is refused at the first part that takes it past
    // maxResultSize.
    OutgoingReply(DatabasePool::Lease lease, std::unique_ptr<ResultStream> stream, QList<DispatchRefValue> refs,
                  quint32 maxMessageSize, qint64 maxResultSize, CallRecord record, const ServerLog &log);
    ~OutgoingReply();

    // The next frame to send; empty once the answer is complete.
    QByteArray nextFrame();
    bool isComplete() const { return m_complete; }
    CallRecord &record() { return m_record; }

    // The reply of the given size, or the error that replaces an answer over the limit.
    static QByteArray encodeWithinLimit(const Wire::Message &reply, quint32 maxMessageSize);
    // The error answer for an exception caught while serving, noted in the record.
    static Wire::ErrorReply errorFor(const std::exception_ptr &error, CallRecord &record, const ServerLog &log);

private:
    QByteArray streamFrame();
    QByteArray finishWith(QByteArray frame);

    QByteArray m_frame;
    CallRecord m_record;
    DatabasePool::Lease m_lease;
    std::unique_ptr<ResultStream> m_stream; // destroyed before the lease is given back
    QList<DispatchRefValue> m_refs;
    quint32 m_maxMessageSize = Wire::defaultMaxMessageSize;
    qint64 m_maxResultSize = Wire::defaultMaxResultSize;
    qsizetype m_streamedBytes = 0;
    bool m_partsSent = false;
    bool m_lastPartSent = false;
    bool m_complete = false;
    const ServerLog *m_log = nullptr; // set for streams, whose failures come late
};
