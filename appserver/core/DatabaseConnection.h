#pragma once

#include <functional>
#include <memory>

// One connection to the company database, as the server's calls use it. A
// worker thread's pool (DatabasePool) opens it on that thread, lends it to
// one call at a time and closes it there; only cancel() comes from another
// thread, while a call holds it.
class DatabaseConnection
{
public:
    virtual ~DatabaseConnection() = default;

    // Asked before each call that borrows it: false when the connection is
    // found broken (the database server went away, the file was replaced),
    // so that the pool drops it and opens a new one for the call.
    virtual bool isUsable() = 0;
    // Any thread: fails the statement running now and every later one. The
    // server cancels at shutdown, when the grace time is over.
    virtual void cancel() = 0;
};

// Opens a connection on the calling thread; throws Exception with a message
// for the client's user when the database cannot be had.
using DatabaseOpener = std::function<std::unique_ptr<DatabaseConnection>()>;
