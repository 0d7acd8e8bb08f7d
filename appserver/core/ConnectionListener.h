#pragma once

#include "ServerSession.h"

#include <QTcpServer>

#include <memory>
#include <vector>

class ConnectionThread;

// Accepts clients and gives each its own ConnectionThread. Destroying it
// stops every connection still open and waits for their threads.
class ConnectionListener : public QTcpServer
{
public:
    explicit ConnectionListener(const SessionConfig &config);
    ~ConnectionListener() override;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void forget(ConnectionThread *finished);

    const SessionConfig &m_config;
    std::vector<std::unique_ptr<ConnectionThread>> m_connections;
};
