#include "ConnectionListener.h"

#include "ConnectionThread.h"

ConnectionListener::ConnectionListener(const SessionConfig &config) : m_config(config) {}

ConnectionListener::~ConnectionListener()
{
    close();
    for (const auto &connection : m_connections)
        connection->quit();
    for (const auto &connection : m_connections)
        connection->wait();
}

void ConnectionListener::incomingConnection(qintptr socketDescriptor)
{
    auto connection = std::make_unique<ConnectionThread>(socketDescriptor, m_config);
    ConnectionThread *started = connection.get();
    // Queued to this thread, so the list is only ever touched here.
    connect(started, &QThread::finished, this, [this, started] { forget(started); }, Qt::QueuedConnection);
    m_connections.push_back(std::move(connection));
    started->start();
}

void ConnectionListener::forget(ConnectionThread *finished)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [finished](const auto &connection) { return connection.get() == finished; });
    if (it == m_connections.end())
        return;
    (*it)->wait();
    m_connections.erase(it);
}
