#pragma once

#include "DataPacketReader.h"
#include "WireCodec.h"
#include "WireError.h"
#include "WireFrameReader.h"

#include <QList>

#include <optional>

namespace Wire {

// An answer whose parts together exceed the receiver's limit.
class EReplyTooLarge : public EWireError
{
public:
    using EWireError::EWireError;
};

// Puts an answer together from the messages that carry it. Most answers are
// one message. A large byte-array result comes as ResultParts and then the
// DispatchResult that ends it, whose own bytes are the result's first ones:
// the server learns them last (a data packet's row count). The result is
// those bytes followed by every part's, in order (docs/protocol.md). An
// error after parts ends the answer and the parts are dropped. The rows of a
// data packet in parts are checked as the parts come (DataPacket::BodyCheck),
// and what was found travels with the packet's bytes as their notes. As the
// sink of a FrameReader it has the parts' data read straight into the result.
class ReplyAssembler : public PartSink
{
public:
    explicit ReplyAssembler(qint64 maxResultSize) : m_maxResultSize(maxResultSize) {}

    // Takes the next message of the answer; returns the answer once whole.
    // Raises EReplyTooLarge past the limit and EWireError for parts that a
    // byte-array reply does not end. Ready for the next answer after one.
    std::optional<Message> add(Message message);
    // The bytes of the parts received so far.
    qsizetype partBytes() const { return m_partBytes; }

    char *roomForPart(qsizetype size) override;
    void partReceived(qsizetype size) override;
    // What is kept in front of the parts for the reply's bytes: a data
    // packet's header, the result in parts there is.
    static constexpr qsizetype headRoom = DataPacket::HeaderSize;

private:
    Message finish(DispatchResult reply);
    void reset();

    qint64 m_maxResultSize;
    // Room for the reply's bytes, then the parts' bytes as they came: the
    // result grows in place and is never copied whole.
    QByteArray m_result;
    qsizetype m_partBytes = 0;
    bool m_inParts = false; // a part came: the reply ends them
    DataPacket::BodyCheck m_check;
};

} // namespace Wire
