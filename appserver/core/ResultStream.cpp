/*
 * Collects a whole stream in memory by calling next() until it returns false, counting the bytes
 * that come with that last call too.
 */
#include "ResultStream.h"

#include <QList>

QByteArray ResultStream::readAll(ResultStream &stream, qsizetype partSize)
{
    QList<QByteArray> parts;
    qsizetype size = 0;
    for (bool more = true; more;) {
        QByteArray bytes;
        more = stream.next(bytes, partSize);
        size += bytes.size();
        parts.append(std::move(bytes));
    }
    // Asked for only now, since the head is not known before the last piece.
    QByteArray result = stream.head();
    result.reserve(result.size() + size);
    for (const QByteArray &part : std::as_const(parts))
        result.append(part);
    return result;
}
