#include "ConnectionListener.h"

#include "ServerSockets.h"
#include "WireCodec.h"
#include "Worker.h"

#include <QTimer>

#include <algorithm>

namespace {
// A refused client gets this long to read the refusal and leave; its unread
// bytes are drained meanwhile, so the close does not turn into a reset that
// would throw the refusal away.
constexpr int refusalLingerMs = 500;
// Refusals lingering at once; past that a refused client is cut at once.
constexpr int maxLingering = 64;
} // namespace

ConnectionListener::ConnectionListener(std::vector<Worker *> workers, ConnectionCount &count, int maxConnections,
                                       const ServerLog &log)
    : m_workers(std::move(workers)), m_count(count), m_maxConnections(maxConnections), m_log(log)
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
    ++least->connectionCount();
    QMetaObject::invokeMethod(least, [least, socketDescriptor] { least->adopt(socketDescriptor); }, Qt::QueuedConnection);
}

void ConnectionListener::refuse(qintptr socketDescriptor)
{
    QTcpSocket *socket = ServerSockets::adopt(socketDescriptor).release();
    if (!socket)
        return;
    m_log.write(LogLevel::Warning, "connection-refused",
                QStringLiteral("peer=%1:%2 open=%3 max-connections=%4")
                    .arg(socket->peerAddress().toString())
                    .arg(socket->peerPort())
                    .arg(m_count.open())
                    .arg(m_maxConnections));
    socket->write(Wire::encodeFrame(Wire::ErrorReply{
        QStringLiteral("EAppServerError"),
        QStringLiteral("O servidor de aplicação atingiu o limite de %1 conexões abertas; tente novamente em instantes.")
            .arg(m_maxConnections),
        true}));
    if (m_refusing >= maxLingering) {
        socket->flush();
        socket->abort();
        delete socket;
        return;
    }
    ++m_refusing;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    const auto done = [this, socket] {
        if (socket->parent() != this)
            return;
        socket->setParent(nullptr);
        --m_refusing;
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, done);
    QTimer::singleShot(refusalLingerMs, socket, done);
}
