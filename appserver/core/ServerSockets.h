#pragma once

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

// Where every server-side socket is made, for served and for refused
// connections alike.
namespace ServerSockets {
// The socket of an accepted connection, on the calling thread, or nullptr
// when the descriptor cannot be taken (the peer left already).
std::unique_ptr<QTcpSocket> adopt(qintptr descriptor);
// The same as a TLS socket with the server's configuration, its handshake
// not started yet (TlsAdmission starts it).
std::unique_ptr<QSslSocket> adoptForTls(qintptr descriptor, const QSslConfiguration &tls);
} // namespace ServerSockets
