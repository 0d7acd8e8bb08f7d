#include "ReplyAssembler.h"

namespace Wire {

namespace {
// Parts still to come make the size a lower bound; the reply makes it exact.
[[noreturn]] void tooLarge(qsizetype size, quint32 limit, bool exact)
{
    throw EReplyTooLarge(QStringLiteral("A resposta de %1%2 bytes excede o limite de %3 bytes.")
                             .arg(exact ? QString() : QStringLiteral("mais de "))
                             .arg(size)
                             .arg(limit));
}
} // namespace

std::optional<Message> ReplyAssembler::add(Message message)
{
    if (auto part = std::get_if<ResultPart>(&message)) {
        m_partBytes += part->data.size();
        if (m_partBytes > qsizetype(m_maxResultSize)) {
            const qsizetype received = m_partBytes;
            reset();
            tooLarge(received, m_maxResultSize, false);
        }
        m_parts.append(std::move(part->data));
        return std::nullopt;
    }
    if (m_parts.isEmpty())
        return message;
    if (std::holds_alternative<ErrorReply>(message)) {
        reset();
        return message;
    }
    auto reply = std::get_if<DispatchResult>(&message);
    if (!reply || reply->result.VarType() != varArrayOfByte) {
        reset();
        throw EWireError(QStringLiteral("Mensagem inválida: partes de um resultado sem a resposta que as encerra."));
    }
    return finish(std::move(*reply));
}

Message ReplyAssembler::finish(DispatchResult reply)
{
    const QByteArray head = reply.result.toByteArray();
    const qsizetype total = head.size() + m_partBytes;
    if (total > qsizetype(m_maxResultSize)) {
        reset();
        tooLarge(total, m_maxResultSize, true);
    }
    QByteArray result;
    result.reserve(total);
    result.append(head);
    for (const QByteArray &part : std::as_const(m_parts))
        result.append(part);
    reset();
    reply.result = Variant(std::move(result));
    return reply;
}

void ReplyAssembler::reset()
{
    m_parts.clear();
    m_partBytes = 0;
}

} // namespace Wire
