/*
 * Brings up the worker threads and the listener thread in start() and takes them down in stop().
 * Workers come first, since the listener is built with pointers to them; stopping runs the other
 * way, so no new connection arrives while the workers wind down. A shared count caps the open
 * connections and lets stop() wait for the last one to close.
 */
#include "AppServer.h"

#include "AppServerError.h"
#include "ConnectionListener.h"

#include <QThread>

#include <future>

namespace {
// How long stopped workers get to wind down after their work was cancelled.
constexpr int workerStopMs = 2'000;
} // namespace

int AppServerSettings::workerCount() const
{
    // With 4 processors this gives 8 workers, with 1 it gives 2, and an explicit 1 stays 1. The
    // result is at least 1, which the listener needs to have a worker to pick.
    return workers > 0 ? workers : std::max(2, 2 * QThread::idealThreadCount());
}

class AppServer::ListenerThread : public QThread
{
public:
    ListenerThread(const AppServerSettings &settings, std::vector<Worker *> workers, ConnectionCount &count,
                   const ServerLog &log)
        : m_settings(settings), m_workers(std::move(workers)), m_count(count), m_log(log)
    {
    }

    // Blocks until run() has a port or an error, which get() rethrows on the caller's thread. Good
    // for one call per object, as a promise gives out its future once.
    quint16 waitUntilListening() { return m_listening.get_future().get(); }

protected:
    void run() override
    {
        // Built inside run() so that the listener belongs to this thread and its events are
        // handled by the exec() below.
        ConnectionListener listener(m_workers, m_count, m_settings.maxConnections, m_settings.tls.has_value(), m_log);
        if (!listener.listen(m_settings.address, m_settings.port)) {
            m_listening.set_exception(std::make_exception_ptr(
                EAppServerError(QStringLiteral("Não foi possível escutar em %1:%2: %3.")
                                    .arg(m_settings.address.toString())
                                    .arg(m_settings.port)
                                    .arg(listener.errorString()))));
            return;
        }
        m_listening.set_value(listener.serverPort());
        exec();
    }

private:
    const AppServerSettings &m_settings;
    std::vector<Worker *> m_workers;
    ConnectionCount &m_count;
    const ServerLog &m_log;
    std::promise<quint16> m_listening;
};

AppServer::AppServer(AppServerSettings settings, DatabaseOpener openDatabase, LogLevel logLevel)
    : m_settings(std::move(settings)), m_log(logLevel)
{
    m_workerConfig.session = {&m_registry, m_settings.maxMessageSize, &m_log};
    m_workerConfig.limits = {m_settings.maxMessageSize, m_settings.idleTimeoutMs, m_settings.writeTimeoutMs};
    m_workerConfig.openDatabase = std::move(openDatabase);
    m_workerConfig.tls = m_settings.tls;
    m_workerConfig.tlsHandshakeTimeoutMs = m_settings.tlsHandshakeTimeoutMs;
}

AppServer::~AppServer()
{
    stop();
}

void AppServer::registerObject(const QString &name, RemoteObjectFactory factory)
{
    m_registry.add(name, std::move(factory));
}

void AppServer::start()
{
    stop();
    m_count = std::make_unique<ConnectionCount>(m_settings.maxConnections);
    m_workerConfig.connectionClosed = [count = m_count.get()] { count->closed(); };
    std::vector<Worker *> workers;
    for (int i = 0; i < m_settings.workerCount(); ++i) {
        m_workers.push_back(std::make_unique<WorkerThread>(m_workerConfig));
        m_workers.back()->start();
        workers.push_back(&m_workers.back()->waitUntilReady());
    }
    m_listener = std::make_unique<ListenerThread>(m_settings, std::move(workers), *m_count, m_log);
    m_listener->start();
    try {
        m_port = m_listener->waitUntilListening();
    } catch (...) {
        // After a failed listen run() returns by itself, so no quit() is needed; stop() then finds
        // no listener and only ends the workers.
        m_listener->wait();
        m_listener.reset();
        stop();
        throw;
    }
}

bool AppServer::stop()
{
    if (m_listener) {
        m_listener->quit();
        m_listener->wait();
        m_listener.reset();
    }
    if (m_workers.empty())
        return true;
    auto onEachWorker = [this](void (Worker::*action)()) {
        for (const auto &thread : m_workers) {
            Worker *worker = &thread->waitUntilReady();
            QMetaObject::invokeMethod(worker, [worker, action] { (worker->*action)(); }, Qt::QueuedConnection);
        }
    };
    // The listener has finished by now, so any adopt() it queued is ahead of this call in the
    // worker's event queue.
    onEachWorker(&Worker::beginShutdown);
    if (!m_count->waitUntilNone(QDeadlineTimer(m_settings.shutdownGraceMs))) {
        m_log.write(LogLevel::Warning, "shutdown-grace-over",
                    QStringLiteral("open=%1 grace-ms=%2").arg(m_count->open()).arg(m_settings.shutdownGraceMs));
        // Called straight from this thread: a worker blocked in a statement would not reach a
        // queued call until that statement ended.
        for (const auto &thread : m_workers)
            thread->waitUntilReady().activeDatabases().cancelAll();
        onEachWorker(&Worker::abortAll);
    }
    bool stopped = true;
    for (const auto &thread : m_workers) {
        thread->quit();
        // The limit is per worker, so three stuck ones take 6 seconds.
        if (!thread->wait(QDeadlineTimer(workerStopMs))) {
            m_log.write(LogLevel::Error, "worker-stuck", {});
            stopped = false;
        }
    }
    if (!stopped)
        return false; // a thread still running must not be destroyed
    m_workers.clear();
    m_port = 0;
    return true;
}
