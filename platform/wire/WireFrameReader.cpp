#include "WireFrameReader.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Wire {

namespace {
// A message's buffer starts at most this large and doubles as its bytes come:
// a length alone, however large, costs no memory until the bytes arrive.
constexpr qsizetype initialBodySize = 64 * 1024;
} // namespace

FrameReader::FrameReader(quint32 maxMessageSize) : m_maxMessageSize(maxMessageSize) {}

qsizetype FrameReader::missing() const
{
    if (m_overLimit)
        return bytesToDiscard();
    return m_inBody ? qsizetype(m_announced) - m_filled : qsizetype(sizeof m_header) - m_filled;
}

char *FrameReader::writePosition(qsizetype count)
{
    if (!m_inBody)
        return m_header + m_filled;
    if (m_body.size() < m_filled + count)
        m_body.resize(std::min<qsizetype>(m_announced, std::max(m_filled + count, 2 * m_body.size())));
    return m_body.data() + m_filled;
}

void FrameReader::advance(qsizetype count)
{
    m_filled += count;
    if (missing() > 0 || m_overLimit)
        return;
    if (!m_inBody) {
        m_announced = qFromBigEndian<quint32>(m_header);
        m_filled = 0;
        if (m_announced > m_maxMessageSize) {
            m_overLimit = true;
            return;
        }
        m_inBody = true;
        m_body.resize(std::min<qsizetype>(m_announced, initialBodySize));
        if (m_announced > 0)
            return;
    }
    m_complete.push_back(std::move(m_body));
    m_body = QByteArray();
    m_inBody = false;
    m_filled = 0;
}

void FrameReader::append(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && missing() > 0) {
        const qsizetype count = std::min(missing(), bytes.size());
        if (!m_overLimit)
            std::memcpy(writePosition(count), bytes.data(), count);
        bytes = bytes.sliced(count);
        advance(count);
    }
}

void FrameReader::readFrom(QIODevice &device)
{
    while (device.bytesAvailable() > 0 && missing() > 0) {
        const qint64 wanted = std::min<qint64>(missing(), device.bytesAvailable());
        const qint64 count = m_overLimit ? device.skip(wanted) : device.read(writePosition(wanted), wanted);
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
