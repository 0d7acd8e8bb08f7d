#pragma once

#include "RemoteMethodTable.h"
#include "RemoteObject.h"

#include <condition_variable>
#include <mutex>

// Lets concurrent calls wait for one another: it proves that the server
// serves connections at the same time, not one after another.
class Rendezvous
{
public:
    bool meet(int parties, int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_arrival;
    int m_arrived = 0;
};

// A server object for the wire tests, independent of any real one.
class TestRemoteObject : public RemoteObject
{
public:
    static constexpr const char *name = "Teste.Objeto";

    TestRemoteObject(QSqlDatabase database, Rendezvous &rendezvous);
    Variant Invoke(const QString &method, QList<Variant> &args) override;

private:
    RemoteMethodTable m_methods;
    QSqlDatabase m_database;
    int m_calls = 0;
};
