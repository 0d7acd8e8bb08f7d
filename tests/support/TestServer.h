#pragma once

#include "AppServer.h"
#include "TestRemoteObject.h"

#include <atomic>

// An in-process application server on an ephemeral loopback port that offers
// TestRemoteObject, its calls borrowing TestDatabases.
class TestServer
{
public:
    explicit TestServer(quint32 maxMessageSize = 1024 * 1024);
    explicit TestServer(AppServerSettings settings);

    // The limit bounds each message and a result in parts alike.
    static AppServerSettings settings(quint32 maxMessageSize = 1024 * 1024);

    quint16 port() const { return m_server.port(); }
    bool stop() { return m_server.stop(); }
    int databasesOpened() const { return m_opened; }
    int databasesOpen() const { return m_open; }

private:
    std::atomic<int> m_opened = 0;
    std::atomic<int> m_open = 0;
    Rendezvous m_rendezvous;
    AppServer m_server;
};
