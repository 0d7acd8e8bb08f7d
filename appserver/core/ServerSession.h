#pragma once

#include "RemoteObjectRegistry.h"
#include "WireCodec.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// Opens the database connection of one client connection under the given,
// unique connection name, on the thread that will use it.
using DatabaseOpener = std::function<QSqlDatabase(const QString &connectionName)>;

struct SessionConfig
{
    const RemoteObjectRegistry *registry = nullptr;
    DatabaseOpener openDatabase;
    quint32 maxMessageSize = Wire::defaultMaxMessageSize;
};

// What one client connection holds on the server: its own database
// connection, opened when its first object is made, and one instance of each
// object it has asked for. It turns each received message into the frame
// that answers it; nothing a client sends can make it stop answering.
class ServerSession
{
public:
    ServerSession(const SessionConfig &config, QString connectionName);
    ~ServerSession();

    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    QByteArray answer(QByteArray payload);
    // The answer to a length over the limit, after which the link is closed.
    QByteArray overLimitAnswer(quint32 announcedLength) const;

private:
    Wire::Message serve(const Wire::Message &request);
    Wire::Message call(const Wire::Call &call);
    RemoteObject &object(const QString &name);
    QSqlDatabase database();
    QByteArray encodeWithinLimit(const Wire::Message &reply) const;

    const SessionConfig &m_config;
    QString m_connectionName;
    bool m_databaseOpened = false;
    QSqlDatabase m_database;
    std::map<QString, std::unique_ptr<RemoteObject>> m_objects;
};
