#pragma once

#include "ServerSession.h"
#include "WireFrameReader.h"

#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <functional>
#include <memory>

struct ConnectionLimits
{
    quint32 maxMessageSize = Wire::defaultMaxMessageSize;
    int idleTimeoutMs = 0;  // 0: none
    int writeTimeoutMs = 0; // 0: none
};

// One client connection, served on its worker's thread by that thread's
// event loop, among the worker's other connections. Requests are answered
// one at a time, in order: the next is read only once the answer to the
// previous one has gone to the socket, and an answer is produced only as
// fast as the socket takes it, so a client that stops reading costs about
// one socket buffer and its requests wait in its own socket.
//
// Lifecycle: made by its worker with a connected socket, start() when the
// socket is ready; `closed` is called once, when the link is gone for any
// reason, after which the worker destroys it (not from within that call).
class ClientConnection : public QObject
{
public:
    // What may wait in the socket's own buffer beyond what the kernel holds.
    static constexpr qint64 outputHighWater = 256 * 1024;
    static constexpr qint64 inputBuffer = 64 * 1024;

    ClientConnection(std::unique_ptr<QTcpSocket> socket, const SessionConfig &session, const ConnectionLimits &limits,
                     DatabasePool &pool, std::function<void(ClientConnection *)> closed);
    ~ClientConnection() override;

    void start();
    // The server is stopping: an idle connection closes now, a busy one once
    // its answer has gone out.
    void beginShutdown();
    // Closes at once, whatever is in flight.
    void abort();
    bool isBusy() const { return m_reply != nullptr; }

private:
    void readRequests();
    void startReply(QByteArray payload);
    void watchWrites();
    qint64 unsent() const;
    void pump();
    void finishReply();
    void serveOverLimit();
    void idleTimedOut();
    void writeTimedOut();
    void close();
    void linkGone();

    std::unique_ptr<QTcpSocket> m_socket;
    const ConnectionLimits &m_limits;
    const ServerLog &m_log;
    QString m_peer;
    Wire::FrameReader m_reader;
    ServerSession m_session;
    std::unique_ptr<OutgoingReply> m_reply; // destroyed before the session
    QTimer m_idle;
    QTimer m_writeStall;
    QTimer m_discardIdle;
    std::function<void(ClientConnection *)> m_closed;
    bool m_closing = false;
    bool m_gone = false;
    bool m_overLimitAnswered = false;
    bool m_pumping = false;
};
