#pragma once

#include "DatabasePool.h"
#include "OutgoingReply.h"
#include "RemoteObjectRegistry.h"
#include "ServerLog.h"
#include "WireCodec.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

struct SessionConfig
{
    const RemoteObjectRegistry *registry = nullptr;
    quint32 maxMessageSize = Wire::defaultMaxMessageSize;
    qint64 maxResultSize = Wire::defaultMaxResultSize; // a result sent in parts, all of them
    const ServerLog *log = nullptr;
};

// What one client connection holds on the server: one instance of each
// object it has asked for. It turns each received message into the answer
// to send; nothing a client sends can make it stop answering. Calls borrow
// their database connection from the worker's pool.
class ServerSession
{
public:
    ServerSession(const SessionConfig &config, DatabasePool &pool, QString peer);
    ~ServerSession();

    ServerSession(const ServerSession &) = delete;
    ServerSession &operator=(const ServerSession &) = delete;

    std::unique_ptr<OutgoingReply> answer(QByteArray payload);
    // The answer to a length over the limit, after which the link is closed.
    QByteArray overLimitAnswer(quint32 announcedLength) const;

private:
    std::unique_ptr<OutgoingReply> serve(const Wire::Message &request, CallRecord &record);
    std::unique_ptr<OutgoingReply> call(const Wire::Call &call, CallRecord &record);
    RemoteObject &object(const QString &name);

    const SessionConfig &m_config;
    DatabasePool &m_pool;
    QString m_peer;
    std::map<QString, std::unique_ptr<RemoteObject>> m_objects;
};
