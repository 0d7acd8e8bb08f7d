#pragma once

#include <QByteArray>

// A byte-array result made while it is sent: the server asks for the next
// bytes only when the socket has taken the previous ones, so a result of any
// size costs about one part of memory, and a client that stops reading stops
// the work. Its first bytes (its head) come last, once everything after them
// is known, as a data packet's row count is: the result is head() followed by
// every piece next() gave, in order.
class ResultStream
{
public:
    virtual ~ResultStream() = default;

    // Sets `bytes` to the result's next bytes after its head, about `wanted`
    // of them, and returns whether more will follow. Throws Exception when
    // the result cannot be made; the stream is spent afterwards.
    virtual bool next(QByteArray &bytes, qsizetype wanted) = 0;
    // Once next() has returned false: the result's first bytes.
    virtual QByteArray head() const = 0;
    // The rows the result holds, for the server's log; -1 when it has none.
    virtual qint64 rows() const { return -1; }

    // The whole result in one piece, for callers that want it so.
    static QByteArray readAll(ResultStream &stream, qsizetype partSize = 1024 * 1024);
};
