/*
 * Produces an answer one frame at a time, as the connection asks through nextFrame(). A ready
 * answer is a single frame; a streamed one is a run of ResultPart frames closed by a
 * DispatchResult, or just the DispatchResult when the first read takes in everything. Both end in
 * finishWith(), which marks the answer complete and frees the stream and the database lease.
 */
#include "OutgoingReply.h"

#include "AppServerError.h"

OutgoingReply::OutgoingReply(QByteArray frame, CallRecord record)
    : m_frame(std::move(frame)), m_record(std::move(record))
{
}

OutgoingReply::OutgoingReply(DatabasePool::Lease lease, std::unique_ptr<ResultStream> stream,
                             QList<DispatchRefValue> refs, quint32 maxMessageSize, qint64 maxResultSize,
                             CallRecord record, const ServerLog &log)
    : m_record(std::move(record)), m_lease(std::move(lease)), m_stream(std::move(stream)), m_refs(std::move(refs)),
      m_maxMessageSize(maxMessageSize), m_maxResultSize(maxResultSize), m_log(&log)
{
}

OutgoingReply::~OutgoingReply() = default;

QByteArray OutgoingReply::nextFrame()
{
    if (m_complete)
        return {};
    if (!m_stream)
        return finishWith(std::exchange(m_frame, QByteArray()));
    try {
        return streamFrame();
    } catch (...) {
        // Parts may already have gone out, so a failure becomes the closing frame instead of
        // reaching the caller.
        const Wire::ErrorReply error = errorFor(std::current_exception(), m_record, *m_log);
        return finishWith(Wire::encodeFrame(error));
    }
}

QByteArray OutgoingReply::streamFrame()
{
    // The head goes out after the last part, in a call of its own.
    if (m_lastPartSent)
        return finishWith(Wire::encodeFrame(DispatchResult{Variant(m_stream->head()), m_refs}));
    QByteArray bytes;
    const bool more = m_stream->next(bytes, partSize);
    // Nothing was sent and nothing more will come, so head and bytes travel as one result, held to
    // the message limit.
    if (!more && !m_partsSent) {
        QByteArray result = m_stream->head();
        result.append(bytes);
        return finishWith(encodeWithinLimit(DispatchResult{Variant(std::move(result)), m_refs}, m_maxMessageSize));
    }
    m_streamedBytes += bytes.size();
    // Checked before the part is encoded: with a limit of 100, parts of 60 and 40 pass, while 60
    // and 50 fail at the second, which is not sent.
    if (m_streamedBytes > m_maxResultSize)
        throw EAppServerError(QStringLiteral("A resposta excede o limite de %1 bytes do servidor de aplicação.")
                                  .arg(m_maxResultSize));
    m_partsSent = true;
    m_lastPartSent = !more;
    QByteArray frame = Wire::encodeFrame(Wire::ResultPart{std::move(bytes)});
    m_record.bytes += frame.size();
    return frame;
}

QByteArray OutgoingReply::finishWith(QByteArray frame)
{
    m_complete = true;
    m_record.bytes += frame.size();
    // The row count is read while the stream still exists, and the stream goes before the lease,
    // so it is gone when its connection returns to the pool.
    if (m_stream)
        m_record.rows = m_stream->rows();
    m_stream.reset();
    m_lease = DatabasePool::Lease();
    return frame;
}

QByteArray OutgoingReply::encodeWithinLimit(const Wire::Message &reply, quint32 maxMessageSize)
{
    QByteArray frame = Wire::encodeFrame(reply);
    const qsizetype payloadSize = frame.size() - Wire::headerSize;
    if (payloadSize <= qsizetype(maxMessageSize))
        return frame;
    return Wire::encodeFrame(Wire::ErrorReply{
        QStringLiteral("EAppServerError"),
        QStringLiteral("A resposta de %1 bytes excede o limite de %2 bytes do servidor de aplicação.")
            .arg(payloadSize)
            .arg(maxMessageSize)});
}

Wire::ErrorReply OutgoingReply::errorFor(const std::exception_ptr &error, CallRecord &record, const ServerLog &log)
{
    Wire::ErrorReply reply;
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        reply = {e.ClassName(), e.Message()};
    } catch (const std::exception &e) {
        // The detail is for the server's operator, not for the client's user.
        log.write(LogLevel::Error, "internal-error",
                  QStringLiteral("peer=%1 what=%2").arg(record.peer, ServerLog::value(QString::fromLocal8Bit(e.what()))));
        reply = {QStringLiteral("Exception"), QStringLiteral("Erro interno do servidor de aplicação.")};
    } catch (...) {
        log.write(LogLevel::Error, "internal-error", QStringLiteral("peer=%1 what=unknown").arg(record.peer));
        reply = {QStringLiteral("Exception"), QStringLiteral("Erro interno do servidor de aplicação.")};
    }
    // The connection logs this record when the answer is finished, so the failure has to be noted
    // in it here.
    record.outcome = QStringLiteral("error");
    record.errorClass = reply.className;
    record.errorMessage = reply.message;
    return reply;
}
