#pragma once

#include "DatabasePool.h"
#include "ResultStream.h"
#include "Variant.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What one call may use besides its arguments: a database connection, lent
// by the worker's pool the first time the call asks for it.
class CallContext
{
public:
    explicit CallContext(DatabasePool &pool) : m_pool(pool) {}

    DatabaseConnection &database();
    // Up to `count` further connections to the same database, for a result
    // read over several at once; fewer when no more can be opened now. Each
    // goes back to the pool when its lease is destroyed, on this thread.
    std::vector<DatabasePool::Lease> moreDatabases(int count);
    // The connection lent to this call, handed over to whoever keeps working
    // with it after the method has returned (a result stream).
    DatabasePool::Lease takeLease() { return std::move(m_lease); }

private:
    DatabasePool &m_pool;
    DatabasePool::Lease m_lease;
};

// What a method returns: a value, or a byte array made while it is sent.
struct MethodResult
{
    MethodResult(Variant result = {}) : value(std::move(result)) {}
    MethodResult(std::unique_ptr<ResultStream> result) : stream(std::move(result)) {}

    Variant value;
    std::unique_ptr<ResultStream> stream;
};

// A server object that clients reach by its registered name. Each client
// connection gets its own instance, used by that connection's calls only,
// one at a time, on the connection's worker thread.
class RemoteObject
{
public:
    virtual ~RemoteObject() = default;

    // Calls a method by name with the call's positional arguments as values.
    // The method may assign a new value to an element of `args`; for an
    // argument the client passed by reference, that value travels back and
    // is written into the client's variable. A failure is an Exception whose
    // message the client's user reads.
    virtual MethodResult Invoke(CallContext &context, const QString &method, QList<Variant> &args) = 0;
};

using RemoteObjectFactory = std::function<std::unique_ptr<RemoteObject>()>;
