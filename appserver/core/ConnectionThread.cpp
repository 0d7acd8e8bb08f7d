#include "ConnectionThread.h"

#include "WireFrameReader.h"

#include <QTcpSocket>
#include <QTimer>

#include <atomic>

namespace {
constexpr int discardIdleMs = 500;
constexpr int shutdownFlushMs = 2000;
}

ConnectionThread::ConnectionThread(qintptr socketDescriptor, const SessionConfig &config)
    : m_socketDescriptor(socketDescriptor), m_config(config)
{
}

QString ConnectionThread::uniqueConnectionName()
{
    static std::atomic<quint64> next = 0;
    return QStringLiteral("appserver-connection-%1").arg(++next);
}

void ConnectionThread::run()
{
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(m_socketDescriptor))
        return;
    ServerSession session(m_config, uniqueConnectionName());
    Wire::FrameReader reader(m_config.maxMessageSize);
    QTimer discardIdle;
    discardIdle.setSingleShot(true);
    discardIdle.setInterval(discardIdleMs);
    QObject::connect(&discardIdle, &QTimer::timeout, &socket, [&socket] { socket.disconnectFromHost(); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { serve(socket, reader, session, discardIdle); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { quit(); });
    exec();
    // Told to stop: the answer to the call just served still goes out.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(shutdownFlushMs);
    }
}

void ConnectionThread::serve(QTcpSocket &socket, Wire::FrameReader &reader, ServerSession &session, QTimer &discardIdle)
{
    const bool wasOverLimit = reader.isOverLimit();
    reader.readFrom(socket);
    while (reader.hasMessage())
        socket.write(session.answer(reader.takeMessage()));
    if (!reader.isOverLimit())
        return;
    // The announced bytes are discarded, not served: a wrong length means the
    // stream cannot be trusted, so the client gets the reason and the link
    // ends once they are in, or once the client stops sending for a length
    // that lied.
    if (!wasOverLimit)
        socket.write(session.overLimitAnswer(reader.announcedLength()));
    if (reader.bytesToDiscard() > 0) {
        discardIdle.start();
        return;
    }
    socket.readAll();
    socket.disconnectFromHost();
}
