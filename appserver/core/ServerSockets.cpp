#include "ServerSockets.h"

#include <unistd.h>

namespace ServerSockets {
namespace {

template<class Socket>
std::unique_ptr<Socket> take(std::unique_ptr<Socket> socket, qintptr descriptor)
{
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        return nullptr;
    }
    // Answers are written whole and at once: waiting to fill a segment only
    // adds the peer's delayed acknowledgement to every call.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return socket;
}

} // namespace

std::unique_ptr<QTcpSocket> adopt(qintptr descriptor)
{
    return take(std::make_unique<QTcpSocket>(), descriptor);
}

std::unique_ptr<QSslSocket> adoptForTls(qintptr descriptor, const QSslConfiguration &tls)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(tls);
    return take(std::move(socket), descriptor);
}

} // namespace ServerSockets
