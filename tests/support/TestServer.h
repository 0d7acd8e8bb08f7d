#pragma once

#include "AppServer.h"
#include "TestRemoteObject.h"

#include <QStringList>

#include <mutex>

// An in-process application server on an ephemeral loopback port that offers
// TestRemoteObject, each connection with an in-memory SQLite database.
class TestServer
{
public:
    explicit TestServer(quint32 maxMessageSize = 1024 * 1024);

    quint16 port() const { return m_server.port(); }
    void stop() { m_server.stop(); }
    QStringList openedDatabases() const;

private:
    QSqlDatabase openDatabase(const QString &connectionName);

    mutable std::mutex m_mutex;
    QStringList m_openedDatabases;
    Rendezvous m_rendezvous;
    AppServer m_server;
};
