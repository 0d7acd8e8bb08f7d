#pragma once

#include "RemoteObjectRegistry.h"
#include "ServerSession.h"

#include <QHostAddress>

#include <memory>

struct AppServerSettings
{
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0; // 0: any free port, see AppServer::port()
    quint32 maxMessageSize = Wire::defaultMaxMessageSize;
};

// The application server: listens on its own thread and serves every client
// connection on a thread of its own, with its own database connection and its
// own instances of the registered objects. It needs no event loop from its
// user, so a caller may block on its own thread while talking to it.
class AppServer
{
public:
    AppServer(AppServerSettings settings, DatabaseOpener openDatabase);
    ~AppServer();

    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Objects are registered before start().
    void registerObject(const QString &name, RemoteObjectFactory factory);

    // Listens; raises when the address cannot be had.
    void start();
    // Stops listening, closes every connection and waits for their threads.
    void stop();

    const QHostAddress &address() const { return m_settings.address; }
    // The port listened on, the one chosen when the settings asked for 0.
    quint16 port() const { return m_port; }

private:
    class ListenerThread;

    AppServerSettings m_settings;
    RemoteObjectRegistry m_registry;
    SessionConfig m_config;
    quint16 m_port = 0;
    std::unique_ptr<ListenerThread> m_listener;
};
