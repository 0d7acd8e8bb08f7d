#pragma once

#include "DatabaseConnection.h"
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

// A database connection for the wire tests: it only knows its number, can be
// told it is broken, and lets a call wait on it until it is cancelled.
class TestDatabase : public DatabaseConnection
{
public:
    explicit TestDatabase(int number) : m_number(number) {}

    int number() const { return m_number; }
    void breakDown() { m_broken = true; }
    // Waits until cancelled or for `ms`; true when cancelled.
    bool waitForCancel(int ms);

    bool isUsable() override { return !m_broken; }
    void cancel() override;

private:
    const int m_number;
    bool m_broken = false;
    std::mutex m_mutex;
    std::condition_variable m_cancelled;
    bool m_cancel = false;
};

// A server object for the wire tests, independent of any real one.
class TestRemoteObject : public RemoteObject
{
public:
    static constexpr const char *name = "Teste.Objeto";

    explicit TestRemoteObject(Rendezvous &rendezvous);
    MethodResult Invoke(CallContext &context, const QString &method, QList<Variant> &args) override;

    // The bytes Stream(size) returns: the size in 4 bytes, then a pattern.
    static QByteArray streamed(int size);

private:
    RemoteMethodTable m_methods;
    int m_calls = 0;
};
