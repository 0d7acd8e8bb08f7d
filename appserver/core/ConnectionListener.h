#pragma once

#include "ConnectionCount.h"
#include "Refusals.h"
#include "ServerLog.h"

#include <QTcpServer>

#include <vector>

class Worker;

// Accepts clients on the listener's thread and hands each to the worker with
// the fewest connections. Beyond the cap a client gets an error saying so,
// with "closing" set, and the link ends (on a TLS port it is only cut).
class ConnectionListener : public QTcpServer
{
public:
    ConnectionListener(std::vector<Worker *> workers, ConnectionCount &count, int maxConnections, bool tls,
                       const ServerLog &log);
    ~ConnectionListener() override;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);

    std::vector<Worker *> m_workers;
    ConnectionCount &m_count;
    const int m_maxConnections;
    const bool m_tls;
    const ServerLog &m_log;
    Refusals m_refusals;
};
