#include "Worker.h"

#include "ServerSockets.h"

Worker::Worker(const WorkerConfig &config)
    : m_config(config), m_pool(config.openDatabase, m_active, config.idleDatabases)
{
}

Worker::~Worker()
{
    // Connections first: their streams give their database connections back.
    m_connections.clear();
}

void Worker::adopt(qintptr descriptor)
{
    std::unique_ptr<QTcpSocket> socket = ServerSockets::adopt(descriptor);
    if (!socket || m_shuttingDown) {
        --m_connectionCount;
        m_config.connectionClosed();
        return;
    }
    auto connection = std::make_unique<ClientConnection>(std::move(socket), m_config.session, m_config.limits, m_pool,
                                                         [this](ClientConnection *closed) { remove(closed); });
    ClientConnection *started = connection.get();
    m_connections.push_back(std::move(connection));
    started->start();
}

void Worker::remove(ClientConnection *closed)
{
    // Not destroyed from within its own call: it is still on the stack.
    QMetaObject::invokeMethod(
        this,
        [this, closed] {
            const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                         [closed](const auto &connection) { return connection.get() == closed; });
            if (it == m_connections.end())
                return;
            m_connections.erase(it);
            --m_connectionCount;
            m_config.connectionClosed();
        },
        Qt::QueuedConnection);
}

void Worker::beginShutdown()
{
    m_shuttingDown = true;
    // A connection that closes is removed later, not within this loop.
    for (const auto &connection : m_connections)
        connection->beginShutdown();
}

void Worker::abortAll()
{
    m_shuttingDown = true;
    for (const auto &connection : m_connections)
        connection->abort();
}

Worker &WorkerThread::waitUntilReady()
{
    return *m_worker.get();
}

void WorkerThread::run()
{
    Worker worker(m_config);
    m_ready.set_value(&worker);
    exec();
}
