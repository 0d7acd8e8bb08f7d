#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>

class QIODevice;

namespace Wire {

// Where the data of a result's parts goes when it is read straight from the
// stream rather than through a message of its own (ReplyAssembler).
class PartSink
{
public:
    virtual ~PartSink() = default;
    // Room for up to `size` more bytes of parts; raises past its limit.
    virtual char *roomForPart(qsizetype size) = 0;
    // `size` bytes of that room were filled; the rest of it is not kept.
    virtual void partReceived(qsizetype size) = 0;
};

// Cuts a byte stream into messages: a 4-byte big-endian length, then that
// many bytes. Bytes may arrive in any cuts; one read may hold part of a
// message or several. A message's memory grows with the bytes received, not
// with the length announced. A length over the limit stops the reader for good, as
// the stream cannot be trusted any further; the reader then discards the
// announced bytes as they come, so that the link can be closed without
// unread input (which would turn the close into a reset).
class FrameReader
{
public:
    explicit FrameReader(quint32 maxMessageSize);
    // With a sink, a part written as this side writes one (partDataOffset)
    // is not a message: its data goes to the sink as it comes.
    FrameReader(quint32 maxMessageSize, PartSink &sink);

    void append(QByteArrayView bytes);
    // Reads what the device has, straight into the message being received.
    // Memory for a message is taken as its bytes come, never on the word of
    // its length alone.
    void readFrom(QIODevice &device);

    bool hasMessage() const { return !m_complete.empty(); }
    // The oldest complete message's payload (without its length).
    QByteArray takeMessage();

    bool isOverLimit() const { return m_overLimit; }
    quint32 announcedLength() const { return m_announced; }
    // Over the limit: how many announced bytes have not been discarded yet.
    qint64 bytesToDiscard() const { return m_overLimit ? qint64(m_announced) - m_filled : 0; }
    quint32 maxMessageSize() const { return m_maxMessageSize; }
    // A message has begun and not yet ended.
    bool isInsideMessage() const { return m_inBody || m_filled > 0; }
    // Every byte taken from the stream, a sink's parts included.
    qint64 bytesReceived() const { return m_received; }

private:
    qsizetype missing() const;
    // Where the next `count` bytes go, with room made for them.
    char *roomFor(qsizetype count);
    void advance(qsizetype count);

    void beginBody();
    void endPrefix();
    void endMessage();

    quint32 m_maxMessageSize;
    PartSink *m_sink = nullptr;
    char m_header[4] = {};
    bool m_inBody = false;
    // Of a body, with a sink: the first bytes are read alone, to tell a part.
    qsizetype m_prefixEnd = 0;
    bool m_toSink = false;
    bool m_overLimit = false;
    quint32 m_announced = 0;
    qsizetype m_filled = 0;
    qint64 m_received = 0;
    QByteArray m_body;
    std::deque<QByteArray> m_complete;
};

} // namespace Wire
