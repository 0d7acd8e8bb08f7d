#pragma once

#include "WireCodec.h"

#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class QDeadlineTimer;
class QSslSocket;
class QTcpSocket;
namespace Wire {
class FrameReader;
}

// One blocking request/answer link to an application server, used on the
// caller's own thread without an event loop. Any failure of the link itself
// (cannot connect, lost, timed out, unreadable answer) closes it and raises
// ESocketConnectionError or Wire::EWireError. With a TLS configuration the
// link is encrypted and the server's certificate checked before open()
// returns; a TLS failure names its cause.
class WireChannel
{
public:
    WireChannel();
    ~WireChannel();

    void open(const QString &host, int port, int timeoutMs, const std::optional<QSslConfiguration> &tls = {});
    void close();
    bool isOpen() const;
    // Closes a link that the server has closed meanwhile (an idle one), so
    // that the next request goes on a new one.
    void dropIfClosedByServer();

    // Sends the message and waits for the one answer to it, put together
    // when it comes in parts.
    Wire::Message request(const Wire::Message &message, int timeoutMs, quint32 maxMessageSize);

private:
    [[noreturn]] void failLink(const QString &message);
    QString lostLinkMessage() const;
    void waitForConnection(QTcpSocket &socket, const QDeadlineTimer &deadline) const;
    void waitForHandshake(QSslSocket &socket, const QDeadlineTimer &deadline) const;
    QString address() const;
    void send(const QByteArray &frame, const class QDeadlineTimer &deadline, int timeoutMs);
    // The next frame's payload.
    QByteArray receive(Wire::FrameReader &reader, const class QDeadlineTimer &deadline, int timeoutMs);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    int m_port = 0;
    bool m_answered = false; // anything received on this link yet
};
