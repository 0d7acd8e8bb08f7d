/*
 * Talks to a server through a blocking socket that needs no running event loop. What is sent goes
 * out as given, so a test frames its payload itself or leaves it broken. Answers climb from the
 * socket through the frame reader and the decoder to the assembler, which joins parts into one
 * message. A failed connection or a missing answer raises std::runtime_error.
 */
#include "WireTestClient.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QThread>
#include <QtEndian>

#include <stdexcept>

QByteArray lengthPrefix(quint32 length)
{
    QByteArray prefix(Wire::headerSize, Qt::Uninitialized);
    qToBigEndian(length, prefix.data());
    return prefix;
}

QByteArray framed(const QByteArray &payload)
{
    return lengthPrefix(quint32(payload.size())) + payload;
}

WireTestClient::WireTestClient(quint16 port) : m_socket(std::make_unique<QTcpSocket>())
{
    m_socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket->waitForConnected(5000))
        throw std::runtime_error("test client could not connect: " + m_socket->errorString().toStdString());
}

WireTestClient::WireTestClient(quint16 port, const QSslConfiguration &tls)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(tls);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!socket->waitForEncrypted(5000))
        throw std::runtime_error("test client could not connect over TLS: " + socket->errorString().toStdString());
    m_socket = std::move(socket);
}

void WireTestClient::flush()
{
    // A TLS socket counts the bytes it has encrypted but not yet sent apart from the others, so
    // both counts must reach zero; for a plain socket the cast gives null.
    const auto *tls = qobject_cast<const QSslSocket *>(m_socket.get());
    while ((m_socket->bytesToWrite() > 0 || (tls && tls->encryptedBytesToWrite() > 0))
           && m_socket->waitForBytesWritten(5000)) {
    }
}

void WireTestClient::send(QByteArrayView bytes)
{
    m_socket->write(bytes.data(), bytes.size());
    flush();
}

void WireTestClient::sendByteByByte(QByteArrayView bytes)
{
    for (char byte : bytes) {
        m_socket->write(&byte, 1);
        flush();
        QThread::usleep(200); // lets the server read each byte on its own
    }
}

Wire::Message WireTestClient::receive(int timeoutMs)
{
    // One deadline covers the whole answer: after a part that took 2000 of 5000 ms, the next may
    // take 3000.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (std::optional<Wire::Message> whole = m_assembler.add(receiveMessage(int(deadline.remainingTime()))))
            return std::move(*whole);
    }
}

Wire::Message WireTestClient::receiveMessage(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Read before any wait or state check, so that a message already buffered, or sent just
        // before the server closed, is still returned.
        m_reader.readFrom(*m_socket);
        if (m_reader.hasMessage())
            return Wire::decode(m_reader.takeMessage());
        if (deadline.hasExpired() || m_socket->state() != QAbstractSocket::ConnectedState)
            throw std::runtime_error("no answer from the server");
        m_socket->waitForReadyRead(int(deadline.remainingTime()));
    }
}

bool WireTestClient::closedByServer(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        m_socket->waitForReadyRead(int(deadline.remainingTime()));
        m_socket->readAll();
    }
    return m_socket->state() != QAbstractSocket::ConnectedState;
}
