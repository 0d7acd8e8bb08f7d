#pragma once

#include "Variant.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

// A server object that clients reach by its registered name. Each client
// connection gets its own instance, made with that connection's own database,
// so an instance never serves two threads.
class RemoteObject
{
public:
    virtual ~RemoteObject() = default;

    // Calls a method by name with the call's positional arguments as values.
    // The method may assign a new value to an element of `args`; for an argument
    // the client passed by reference, that value travels back and is written
    // into the client's variable. A failure is an Exception whose message the
    // client's user reads.
    virtual Variant Invoke(const QString &method, QList<Variant> &args) = 0;
};

using RemoteObjectFactory = std::function<std::unique_ptr<RemoteObject>(QSqlDatabase database)>;
