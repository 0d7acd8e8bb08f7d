/*
 * Takes a place in the shared count for each new connection, then queues the raw descriptor to the
 * least loaded worker. Only the descriptor crosses threads; the connection is set up by the
 * worker's adopt(). When no place is left, the client is turned away on the listener's own thread.
 */
#include "ConnectionListener.h"

#include "ServerSockets.h"
#include "WireCodec.h"
#include "Worker.h"

#include <algorithm>

ConnectionListener::ConnectionListener(std::vector<Worker *> workers, ConnectionCount &count, int maxConnections,
                                       bool tls, const ServerLog &log)
    : m_workers(std::move(workers)), m_count(count), m_maxConnections(maxConnections), m_tls(tls), m_log(log)
{
}

ConnectionListener::~ConnectionListener()
{
    close();
}

void ConnectionListener::incomingConnection(qintptr socketDescriptor)
{
    if (!m_count.tryOpen())
        return refuse(socketDescriptor);
    Worker *least = *std::min_element(m_workers.begin(), m_workers.end(), [](Worker *a, Worker *b) {
        return a->connectionCount().load() < b->connectionCount().load();
    });
    // Counted here rather than when the queued adopt() runs, so that a burst spreads out: with two
    // workers at 3 each, the first client raises one to 4 and the next goes to the other.
    ++least->connectionCount();
    QMetaObject::invokeMethod(least, [least, socketDescriptor] { least->adopt(socketDescriptor); }, Qt::QueuedConnection);
}

// On a TLS port the refusal cannot be written before a handshake, which is
// not spent on a client that cannot be served: it is cut without a word.
void ConnectionListener::refuse(qintptr socketDescriptor)
{
    // A refused client took no place in the count, so there is none to give back on this path.
    std::unique_ptr<QTcpSocket> socket = ServerSockets::adopt(socketDescriptor);
    if (!socket)
        return;
    m_log.write(LogLevel::Warning, "connection-refused",
                QStringLiteral("peer=%1:%2 open=%3 max-connections=%4")
                    .arg(socket->peerAddress().toString())
                    .arg(socket->peerPort())
                    .arg(m_count.open())
                    .arg(m_maxConnections));
    const QByteArray refusal = m_tls ? QByteArray()
                                     : Wire::encodeFrame(Wire::ErrorReply{
                                           QStringLiteral("EAppServerError"),
                                           QStringLiteral("O servidor de aplicação atingiu o limite de %1 conexões "
                                                          "abertas; tente novamente em instantes.")
                                               .arg(m_maxConnections),
                                           true});
    m_refusals.refuse(std::move(socket), refusal);
}
