#include "Refusals.h"

#include <QTimer>

namespace {
// How long a refused client gets to read the refusal.
constexpr int lingerMs = 500;
// Refusals lingering at once; past that a refused client is cut at once.
constexpr int maxLingering = 64;
} // namespace

void Refusals::refuse(std::unique_ptr<QTcpSocket> owned, const QByteArray &frame, std::function<void()> done)
{
    QTcpSocket *socket = owned.release();
    socket->disconnect();
    if (!frame.isEmpty())
        socket->write(frame);
    if (m_lingering.size() >= maxLingering || frame.isEmpty()) {
        socket->flush();
        socket->abort();
        socket->deleteLater(); // it may be emitting the signal that brought it here
        if (done)
            done();
        return;
    }
    m_lingering.emplace(socket, std::move(done));
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
    QTimer::singleShot(lingerMs, socket, [this, socket] { finish(socket); });
}

void Refusals::finish(QTcpSocket *socket)
{
    const auto it = m_lingering.find(socket);
    if (it == m_lingering.end())
        return;
    const std::function<void()> done = std::move(it->second);
    m_lingering.erase(it);
    socket->setParent(nullptr);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    if (done)
        done();
}

void Refusals::abortAll()
{
    while (!m_lingering.empty())
        finish(m_lingering.begin()->first);
}
