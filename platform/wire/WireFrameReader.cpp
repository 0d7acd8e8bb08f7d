#include "WireFrameReader.h"

#include "WireCodec.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Wire {

FrameReader::FrameReader(quint32 maxMessageSize) : m_maxMessageSize(maxMessageSize) {}

FrameReader::FrameReader(quint32 maxMessageSize, PartSink &sink) : m_maxMessageSize(maxMessageSize), m_sink(&sink) {}

qsizetype FrameReader::missing() const
{
    if (m_overLimit)
        return bytesToDiscard();
    if (!m_inBody)
        return qsizetype(sizeof m_header) - m_filled;
    return (m_filled < m_prefixEnd ? m_prefixEnd : qsizetype(m_announced)) - m_filled;
}

// The body grows with the bytes that arrive, at most doubling, and ends
// exactly at its announced length: a length alone allocates nothing, and
// what is held stays within twice what was received.
char *FrameReader::roomFor(qsizetype count)
{
    if (!m_inBody)
        return m_header + m_filled;
    if (m_toSink)
        return m_sink->roomForPart(count);
    const qsizetype needed = m_filled + count;
    if (needed > m_body.size()) {
        const qsizetype grown = std::min<qsizetype>(m_announced, std::max(needed, 2 * m_body.size()));
        m_body.reserve(grown); // exactly: resize alone would round the capacity up
        m_body.resize(grown);
    }
    return m_body.data() + m_filled;
}

void FrameReader::advance(qsizetype count)
{
    if (m_toSink)
        m_sink->partReceived(count);
    m_received += count;
    m_filled += count;
    if (m_inBody && m_filled == m_prefixEnd && m_prefixEnd < qsizetype(m_announced))
        endPrefix();
    if (missing() > 0 || m_overLimit)
        return;
    if (m_inBody) {
        endMessage();
        return;
    }
    m_announced = qFromBigEndian<quint32>(m_header);
    m_filled = 0;
    if (m_announced > m_maxMessageSize) {
        m_overLimit = true;
        return;
    }
    beginBody();
}

void FrameReader::beginBody()
{
    m_inBody = true;
    m_prefixEnd = m_sink ? std::min<qsizetype>(m_announced, partPrefixMaximum) : 0;
    if (m_announced == 0)
        endMessage();
}

// The first bytes tell a part whose data the sink takes: those of its data
// already read go there too, and the rest will. While a message waits to be
// taken, parts are messages too: the sink gets its data in stream order.
void FrameReader::endPrefix()
{
    if (!m_complete.empty())
        return;
    const qsizetype dataAt = partDataOffset(QByteArrayView(m_body).first(m_filled), m_announced);
    if (dataAt == 0)
        return;
    const qsizetype early = m_filled - dataAt;
    std::memcpy(m_sink->roomForPart(early), m_body.constData() + dataAt, early);
    m_sink->partReceived(early);
    m_body = QByteArray();
    m_toSink = true;
}

void FrameReader::endMessage()
{
    if (!m_toSink)
        m_complete.push_back(std::move(m_body));
    m_body = QByteArray();
    m_inBody = false;
    m_toSink = false;
    m_filled = 0;
}

void FrameReader::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && missing() > 0) {
        const qsizetype count = std::min(missing(), bytes.size());
        if (!m_overLimit)
            std::memcpy(roomFor(count), bytes.data(), count);
        bytes = bytes.sliced(count);
        advance(count);
    }
}

void FrameReader::readFrom(QIODevice &device)
{
    while (device.bytesAvailable() > 0 && missing() > 0) {
        const qsizetype wanted = std::min<qint64>(missing(), device.bytesAvailable());
        const qint64 count = m_overLimit ? device.skip(wanted) : device.read(roomFor(wanted), wanted);
        if (count <= 0)
            return;
        advance(count);
    }
}

QByteArray FrameReader::takeMessage()
{
    QByteArray message = std::move(m_complete.front());
    m_complete.pop_front();
    return message;
}

} // namespace Wire
