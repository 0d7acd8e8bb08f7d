#pragma once

#include "ConnectionCount.h"
#include "DatabasePool.h"
#include "RemoteObjectRegistry.h"
#include "ServerLog.h"
#include "Worker.h"

#include <QHostAddress>
#include <QSslConfiguration>

#include <memory>
#include <optional>
#include <vector>

// The server's limits; docs/protocol.md gives their defaults and meaning,
// `appserver --help` lists them.
struct AppServerSettings
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0; // 0: any free port, see AppServer::port()
    quint32 maxMessageSize = Wire::defaultMaxMessageSize;
    int maxConnections = 500;
    int workers = 0; // 0: twice the processor count
    int idleTimeoutMs = 600'000;
    int writeTimeoutMs = 60'000;
    int shutdownGraceMs = 5'000;
    // Set: TLS with client certificates (Wire::tlsConfiguration); unset:
    // plain TCP, for loopback or an explicit --allow-plaintext.
    std::optional<QSslConfiguration> tls = std::nullopt;
    // From connecting to a finished TLS handshake, at most.
    int tlsHandshakeTimeoutMs = 10'000;

    int workerCount() const;
};

// The application server: listens on a thread of its own and serves the
// client connections on a fixed number of worker threads, each with an event
// loop, its share of the connections and the database connections their
// calls borrow; every connection has its own instances of the registered
// objects. It needs no event loop from its user, so a caller may block on
// its own thread while talking to it.
class AppServer
{
public:
    AppServer(AppServerSettings settings, DatabaseOpener openDatabase, LogLevel logLevel = LogLevel::Info);
    ~AppServer();

    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Objects are registered before start().
    void registerObject(const QString &name, RemoteObjectFactory factory);

    // Listens; raises when the address cannot be had.
    void start();
    // Stops listening and lets every connection finish the answer it is
    // sending, for the grace time at most; then cancels the database work
    // still running and closes what is left. False when a worker did not
    // stop even then.
    bool stop();

    const QHostAddress &address() const { return m_settings.address; }
    // The port listened on, the one chosen when the settings asked for 0.
    quint16 port() const { return m_port; }
    const AppServerSettings &settings() const { return m_settings; }
    const ServerLog &log() const { return m_log; }

private:
    class ListenerThread;

    AppServerSettings m_settings;
    ServerLog m_log;
    RemoteObjectRegistry m_registry;
    std::unique_ptr<ConnectionCount> m_count;
    WorkerConfig m_workerConfig;
    quint16 m_port = 0;
    std::vector<std::unique_ptr<WorkerThread>> m_workers;
    std::unique_ptr<ListenerThread> m_listener;
};
