#include "ClientConnection.h"

namespace {
// A length over the limit is answered, then its announced bytes discarded;
// a client that stops sending them for this long lied about the length.
constexpr int discardIdleMs = 500;
// Frames produced in one turn of the event loop before the other
// connections of the worker get theirs.
constexpr int framesPerTurn = 8;
} // namespace

ClientConnection::ClientConnection(std::unique_ptr<QTcpSocket> socket, const SessionConfig &session,
                                   const ConnectionLimits &limits, DatabasePool &pool,
                                   std::function<void(ClientConnection *)> closed)
    : m_socket(std::move(socket)), m_limits(limits), m_log(*session.log),
      m_peer(QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort())),
      m_reader(limits.maxMessageSize), m_session(session, pool, m_peer), m_closed(std::move(closed))
{
    // Unread requests stay in the kernel, where they hold the client back.
    m_socket->setReadBufferSize(inputBuffer);
    m_idle.setSingleShot(true);
    m_writeStall.setSingleShot(true);
    m_discardIdle.setSingleShot(true);
    m_discardIdle.setInterval(discardIdleMs);
}

ClientConnection::~ClientConnection()
{
    m_reply.reset();
    m_socket->disconnect(this);
}

void ClientConnection::start()
{
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &ClientConnection::readRequests);
    const auto taken = [this] {
        if (m_reply) {
            watchWrites();
            pump();
        }
    };
    connect(m_socket.get(), &QTcpSocket::bytesWritten, this, taken);
    // Over TLS, bytesWritten tells only that bytes were encrypted; the
    // kernel taking them is this one.
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket.get()))
        connect(tls, &QSslSocket::encryptedBytesWritten, this, taken);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &ClientConnection::linkGone);
    connect(&m_idle, &QTimer::timeout, this, &ClientConnection::idleTimedOut);
    connect(&m_writeStall, &QTimer::timeout, this, &ClientConnection::writeTimedOut);
    connect(&m_discardIdle, &QTimer::timeout, this, &ClientConnection::close);
    m_log.write(LogLevel::Debug, "connected", QStringLiteral("peer=%1").arg(m_peer));
    if (m_limits.idleTimeoutMs > 0)
        m_idle.start(m_limits.idleTimeoutMs);
    readRequests();
}

void ClientConnection::readRequests()
{
    if (m_reply || m_gone)
        return;
    m_reader.readFrom(*m_socket);
    if (m_gone)
        return;
    if (m_reader.hasMessage())
        return startReply(m_reader.takeMessage());
    if (m_reader.isOverLimit())
        serveOverLimit();
}

void ClientConnection::startReply(QByteArray payload)
{
    m_idle.stop();
    m_reply = m_session.answer(std::move(payload));
    watchWrites();
    pump();
}

// The write time-out runs from the last byte the client took.
void ClientConnection::watchWrites()
{
    if (m_limits.writeTimeoutMs > 0)
        m_writeStall.start(m_limits.writeTimeoutMs);
}

// Writing may emit bytesWritten at once, which calls here again: that call
// returns at once, so frames never overtake one another. A bytesWritten
// emitted while one is handled is swallowed, so when the socket's buffer
// empties here, the next turn is queued rather than waited for. Writing may
// also find the link gone, which drops the answer there and then.
void ClientConnection::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    int frames = 0;
    while (m_reply && frames < framesPerTurn) {
        if (unsent() >= outputHighWater) {
            m_socket->flush();
            if (!m_reply || unsent() >= outputHighWater)
                break; // the kernel is full too: bytesWritten comes when it drains
        }
        const QByteArray frame = m_reply->nextFrame();
        const bool complete = m_reply->isComplete();
        if (!frame.isEmpty())
            m_socket->write(frame);
        ++frames;
        if (complete && m_reply) {
            m_pumping = false;
            return finishReply();
        }
    }
    if (m_reply)
        m_socket->flush();
    m_pumping = false;
    if (m_reply && (frames == framesPerTurn || unsent() < outputHighWater))
        QMetaObject::invokeMethod(this, &ClientConnection::pump, Qt::QueuedConnection);
}

// What waits in the socket's buffers: over TLS, what is still to encrypt and
// what is encrypted but not taken by the kernel.
qint64 ClientConnection::unsent() const
{
    const auto *tls = qobject_cast<const QSslSocket *>(m_socket.get());
    return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

void ClientConnection::finishReply()
{
    m_writeStall.stop();
    m_log.call(m_reply->record());
    m_reply.reset();
    m_socket->flush();
    if (m_gone)
        return;
    if (m_closing)
        return close();
    if (m_limits.idleTimeoutMs > 0)
        m_idle.start(m_limits.idleTimeoutMs);
    // Requests that came meanwhile wait in the reader or the socket's
    // buffer, where no readyRead will tell of them again; anything later
    // brings its own readyRead.
    if (m_reader.hasMessage() || m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ClientConnection::readRequests, Qt::QueuedConnection);
}

// The announced bytes are discarded, not served: a wrong length means the
// stream cannot be trusted, so the client gets the reason and the link ends
// once they are in, or once the client stops sending for a length that lied.
void ClientConnection::serveOverLimit()
{
    if (!m_overLimitAnswered) {
        m_overLimitAnswered = true;
        m_idle.stop();
        m_log.write(LogLevel::Warning, "message-over-limit",
                    QStringLiteral("peer=%1 bytes=%2 limit=%3")
                        .arg(m_peer)
                        .arg(m_reader.announcedLength())
                        .arg(m_limits.maxMessageSize));
        m_socket->write(m_session.overLimitAnswer(m_reader.announcedLength()));
    }
    if (m_reader.bytesToDiscard() > 0) {
        m_discardIdle.start();
        return;
    }
    m_socket->readAll();
    close();
}

void ClientConnection::idleTimedOut()
{
    m_log.write(LogLevel::Debug, "idle-timeout", QStringLiteral("peer=%1 ms=%2").arg(m_peer).arg(m_limits.idleTimeoutMs));
    close();
}

void ClientConnection::writeTimedOut()
{
    m_log.write(LogLevel::Warning, "write-timeout",
                QStringLiteral("peer=%1 ms=%2 unsent=%3").arg(m_peer).arg(m_limits.writeTimeoutMs).arg(unsent()));
    abort();
}

void ClientConnection::beginShutdown()
{
    m_closing = true;
    if (!m_reply)
        close();
}

void ClientConnection::abort()
{
    if (m_reply) {
        m_reply->record().outcome = QStringLiteral("aborted");
        m_log.call(m_reply->record());
        m_reply.reset();
    }
    m_socket->abort();
    linkGone();
}

// Closes after what was written has gone out.
void ClientConnection::close()
{
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        linkGone();
}

void ClientConnection::linkGone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_idle.stop();
    m_writeStall.stop();
    m_discardIdle.stop();
    if (m_reply) {
        m_reply->record().outcome = QStringLiteral("aborted");
        m_log.call(m_reply->record());
        m_reply.reset();
    }
    m_log.write(LogLevel::Debug, "disconnected", QStringLiteral("peer=%1").arg(m_peer));
    m_closed(this);
}
