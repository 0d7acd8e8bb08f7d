#include "ServerSockets.h"

#include <unistd.h>

namespace ServerSockets {

std::unique_ptr<QTcpSocket> adopt(qintptr descriptor)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        return nullptr;
    }
    // Answers are written whole and at once: waiting to fill a segment only
    // adds the peer's delayed acknowledgement to every call.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return socket;
}

} // namespace ServerSockets
