/*
 * Turns accepted descriptors into served connections: adopt() goes straight to serve(), or through
 * admit() and a TlsAdmission when TLS is configured. The descriptor was counted beforehand, so the
 * paths that drop it lead to gone(). Finished admissions and closed connections are erased by
 * queued calls, after their callbacks have returned. WorkerThread builds the worker inside run()
 * and publishes its address through a promise.
 */
#include "Worker.h"

#include "ServerSockets.h"

// The configuration is kept by reference and must outlive the worker.
Worker::Worker(const WorkerConfig &config)
    : m_config(config), m_pool(config.openDatabase, m_active)
{
}

Worker::~Worker()
{
    // Connections first: their streams give their database connections back.
    m_connections.clear();
}

void Worker::adopt(qintptr descriptor)
{
    if (m_config.tls)
        admit(descriptor);
    else
        serve(ServerSockets::adopt(descriptor));
}

void Worker::admit(qintptr descriptor)
{
    std::unique_ptr<QSslSocket> socket = ServerSockets::adoptForTls(descriptor, *m_config.tls);
    // The descriptor may have been queued before shutdown began; it still has to be uncounted.
    if (!socket || m_shuttingDown)
        return gone();
    const auto finished = [this] {
        QMetaObject::invokeMethod(this, &Worker::removeFinishedAdmissions, Qt::QueuedConnection);
    };
    m_admissions.push_back(std::make_unique<TlsAdmission>(
        std::move(socket), *m_config.session.log, m_config.tlsHandshakeTimeoutMs,
        [this, finished](std::unique_ptr<QSslSocket> admitted) {
            finished();
            serve(std::move(admitted));
        },
        [this, finished](std::unique_ptr<QTcpSocket> refused, const QByteArray &refusal) {
            finished();
            // gone() is handed on, so the client stays counted until Refusals runs it.
            m_refusals.refuse(std::move(refused), refusal, [this] { gone(); });
        }));
    // May refuse at once; the queued removal keeps the admission alive until this returns.
    m_admissions.back()->start();
}

// Not destroyed from within their own calls: they are still on the stack.
void Worker::removeFinishedAdmissions()
{
    std::erase_if(m_admissions, [](const auto &admission) { return admission->isFinished(); });
}

void Worker::serve(std::unique_ptr<QTcpSocket> socket)
{
    if (!socket || m_shuttingDown)
        return gone();
    auto connection = std::make_unique<ClientConnection>(std::move(socket), m_config.session, m_config.limits, m_pool,
                                                         [this](ClientConnection *closed) { remove(closed); });
    // Stays valid when the vector grows, since only the owning pointers move.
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
            // Compared by address only, as the connection may already be erased; then gone() is
            // not run again.
            const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                         [closed](const auto &connection) { return connection.get() == closed; });
            if (it == m_connections.end())
                return;
            m_connections.erase(it);
            gone();
        },
        Qt::QueuedConnection);
}

void Worker::gone()
{
    // Lowered first, so the callback sees the new count.
    --m_connectionCount;
    m_config.connectionClosed();
}

void Worker::beginShutdown()
{
    // Set first, so descriptors adopted from now on are dropped by admit() or serve().
    m_shuttingDown = true;
    abortAdmissions();
    // A connection that closes is removed later, not within this loop.
    for (const auto &connection : m_connections)
        connection->beginShutdown();
}

void Worker::abortAll()
{
    m_shuttingDown = true;
    abortAdmissions();
    for (const auto &connection : m_connections)
        connection->abort();
}

// Clients not served yet are not kept waiting for a stopping server.
void Worker::abortAdmissions()
{
    for (const auto &admission : m_admissions)
        admission->abort();
    // Comes after the loop because abort() hands its sockets to m_refusals, which must be cut as
    // well.
    m_refusals.abortAll();
}

// Blocks until run() has made the worker, so the thread must have been started. The shared future
// allows repeated calls.
Worker &WorkerThread::waitUntilReady()
{
    return *m_worker.get();
}

void WorkerThread::run()
{
    // Lives on this stack until exec() returns; references to it are invalid afterwards.
    Worker worker(m_config);
    m_ready.set_value(&worker);
    exec();
}
