#pragma once

#include "ClientConnection.h"
#include "DatabasePool.h"
#include "Refusals.h"
#include "TlsAdmission.h"

#include <QObject>
#include <QSslConfiguration>
#include <QThread>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

struct WorkerConfig
{
    SessionConfig session;
    ConnectionLimits limits;
    DatabaseOpener openDatabase;
    // Set: every connection is admitted through TLS before it is served.
    std::optional<QSslConfiguration> tls;
    int tlsHandshakeTimeoutMs = 0;
    // Called on the worker's thread when one of its connections has closed.
    std::function<void()> connectionClosed;
};

// A thread with an event loop that serves many client connections, one
// event at a time, and owns the database connections their calls borrow.
// The server runs a fixed number of them, so idle clients cost no thread.
//
// Everything below is called on the worker's own thread (queue it with
// QMetaObject::invokeMethod), except connectionCount().
class Worker : public QObject
{
public:
    Worker(const WorkerConfig &config);
    ~Worker() override;

    // Serves the accepted descriptor (already counted in connectionCount()).
    void adopt(qintptr descriptor);
    void beginShutdown();
    void abortAll();

    // Connections the worker serves or is about to: what the listener
    // balances on.
    std::atomic<int> &connectionCount() { return m_connectionCount; }
    // Any thread: what its calls hold of the database.
    ActiveDatabases &activeDatabases() { return m_active; }

private:
    void serve(std::unique_ptr<QTcpSocket> socket);
    void admit(qintptr descriptor);
    void removeFinishedAdmissions();
    void abortAdmissions();
    void remove(ClientConnection *connection);
    // One connection fewer, whatever it was.
    void gone();

    const WorkerConfig &m_config;
    ActiveDatabases m_active;
    DatabasePool m_pool;
    std::vector<std::unique_ptr<ClientConnection>> m_connections;
    std::vector<std::unique_ptr<TlsAdmission>> m_admissions;
    Refusals m_refusals;
    std::atomic<int> m_connectionCount = 0;
    bool m_shuttingDown = false;
};

// The thread of one Worker: the worker is made and destroyed on it, so its
// sockets and database connections are too.
class WorkerThread : public QThread
{
public:
    explicit WorkerThread(const WorkerConfig &config) : m_config(config) {}
    // The worker, once the thread has made it.
    Worker &waitUntilReady();

protected:
    void run() override;

private:
    const WorkerConfig &m_config;
    std::promise<Worker *> m_ready;
    std::shared_future<Worker *> m_worker = m_ready.get_future().share();
};
