#pragma once

#include "ServerSession.h"

#include <QThread>

class QTcpSocket;
class QTimer;
namespace Wire {
class FrameReader;
}

// Serves one client connection on a thread of its own, with its own event
// loop, until the client leaves or the thread is told to quit. The socket,
// the session and so the database connection all live and die on it.
class ConnectionThread : public QThread
{
public:
    ConnectionThread(qintptr socketDescriptor, const SessionConfig &config);

protected:
    void run() override;

private:
    static QString uniqueConnectionName();
    void serve(QTcpSocket &socket, Wire::FrameReader &reader, ServerSession &session, QTimer &discardIdle);

    qintptr m_socketDescriptor;
    const SessionConfig &m_config;
};
