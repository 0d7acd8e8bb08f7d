#pragma once

#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>

// Connections that are told why they are not served and then closed. A
// refused client gets a moment to read the refusal; its unread bytes are
// drained meanwhile (never decoded), so the close does not turn into a reset
// that would throw the refusal away. Lives on one thread, with its sockets.
class Refusals : public QObject
{
public:
    // Writes `frame` (nothing when empty) and closes; `done` runs once the
    // socket is gone, except when this object goes first.
    void refuse(std::unique_ptr<QTcpSocket> socket, const QByteArray &frame, std::function<void()> done = {});
    // Closes every lingering refusal now.
    void abortAll();

private:
    void finish(QTcpSocket *socket);

    std::map<QTcpSocket *, std::function<void()>> m_lingering; // with what runs when it is gone
};
