#include "TestServer.h"

TestServer::TestServer(quint32 maxMessageSize)
    : m_server({QHostAddress(QHostAddress::LocalHost), 0, maxMessageSize},
               [this](const QString &connectionName) { return openDatabase(connectionName); })
{
    m_server.registerObject(QString::fromUtf8(TestRemoteObject::name), [this](QSqlDatabase database) {
        return std::make_unique<TestRemoteObject>(std::move(database), m_rendezvous);
    });
    m_server.start();
}

QSqlDatabase TestServer::openDatabase(const QString &connectionName)
{
    {
        std::lock_guard lock(m_mutex);
        m_openedDatabases.append(connectionName);
    }
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    database.open();
    return database;
}

QStringList TestServer::openedDatabases() const
{
    std::lock_guard lock(m_mutex);
    return m_openedDatabases;
}
