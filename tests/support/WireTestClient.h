#pragma once

#include "ReplyAssembler.h"
#include "WireCodec.h"
#include "WireFrameReader.h"

#include <QSslConfiguration>
#include <QTcpSocket>

#include <memory>

// A raw client for the server tests: it sends any bytes at all and reads
// answers frame by frame, blocking, with a time-out that raises. Over TLS
// the handshake is done before the constructor returns.
class WireTestClient
{
public:
    explicit WireTestClient(quint16 port);
    WireTestClient(quint16 port, const QSslConfiguration &tls);

    void send(QByteArrayView bytes);
    void sendByteByByte(QByteArrayView bytes);
    // The next answer, put together from its parts.
    Wire::Message receive(int timeoutMs = 5000);
    // The next message as it came, a part on its own.
    Wire::Message receiveMessage(int timeoutMs = 5000);
    // True when the server closed the link within the time-out.
    bool closedByServer(int timeoutMs = 5000);

private:
    void flush();

    std::unique_ptr<QTcpSocket> m_socket;
    Wire::FrameReader m_reader{Wire::defaultMaxMessageSize};
    Wire::ReplyAssembler m_assembler{Wire::defaultMaxMessageSize};
};

// The 4-byte big-endian length that announces a message.
QByteArray lengthPrefix(quint32 length);
// A payload with its length prefix in front of it.
QByteArray framed(const QByteArray &payload);
