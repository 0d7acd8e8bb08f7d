#pragma once

#include <QTcpSocket>

#include <memory>

// Where every server-side socket is made, for served and for refused
// connections alike: the one place where an encrypting socket would take the
// plain one's place (its handshake done before the connection starts).
namespace ServerSockets {
// The socket of an accepted connection, on the calling thread, or nullptr
// when the descriptor cannot be taken (the peer left already).
std::unique_ptr<QTcpSocket> adopt(qintptr descriptor);
} // namespace ServerSockets
