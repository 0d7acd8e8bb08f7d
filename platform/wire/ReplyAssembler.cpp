#include "ReplyAssembler.h"

#include <cstring>

namespace Wire {

namespace {
// Parts still to come make the size a lower bound; the reply makes it exact.
[[noreturn]] void tooLarge(qsizetype size, qint64 limit, bool exact)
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
        std::memcpy(roomForPart(part->data.size()), part->data.constData(), part->data.size());
        partReceived(part->data.size());
        return std::nullopt;
    }
    if (!m_inParts)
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

// The room is what is asked beyond the bytes received; what was not filled
// of the room asked before is given up first.
char *ReplyAssembler::roomForPart(qsizetype size)
{
    if (m_partBytes + size > qsizetype(m_maxResultSize)) {
        const qsizetype received = m_partBytes + size;
        reset();
        tooLarge(received, m_maxResultSize, false);
    }
    const qsizetype at = headRoom + m_partBytes;
    m_result.resize(at + size);
    return m_result.data() + at;
}

void ReplyAssembler::partReceived(qsizetype size)
{
    m_inParts = true;
    m_partBytes += size;
    m_result.resize(headRoom + m_partBytes);
    m_check.advance(m_result);
}

Message ReplyAssembler::finish(DispatchResult reply)
{
    const QByteArray head = reply.result.toByteArray();
    const qsizetype total = head.size() + m_partBytes;
    if (total > qsizetype(m_maxResultSize)) {
        reset();
        tooLarge(total, m_maxResultSize, true);
    }
    m_result.resize(headRoom + m_partBytes);
    QByteArray result = std::exchange(m_result, QByteArray());
    std::shared_ptr<const DataPacket::RowsChecked> checked;
    if (head.size() == headRoom) {
        std::memcpy(result.data(), head.constData(), head.size());
        result.squeeze(); // gives the growth's slack back, in place
        // Only with the header in its room are the check's offsets the packet's.
        m_check.finish(result);
        checked = m_check.result();
    } else if (head.size() < headRoom) {
        // Removing from the front of a QByteArray moves its start, not its bytes.
        result.remove(0, headRoom - head.size());
        std::memcpy(result.data(), head.constData(), head.size());
    } else {
        result = head + result.sliced(headRoom);
    }
    reset();
    reply.result = Variant(std::move(result), std::move(checked));
    return reply;
}

void ReplyAssembler::reset()
{
    m_result = QByteArray();
    m_partBytes = 0;
    m_inParts = false;
    m_check = DataPacket::BodyCheck();
}

} // namespace Wire
