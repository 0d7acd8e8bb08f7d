#pragma once

#include "DatabaseConnection.h"

#include <mutex>
#include <set>
#include <vector>

// Every connection a worker has lent to a call, so that shutdown can cancel
// what is still running. One per worker: its lock is taken twice per call,
// and a lock shared by every worker would make them queue for it.
class ActiveDatabases
{
public:
    void add(DatabaseConnection *connection);
    void remove(DatabaseConnection *connection);
    // Cancels every connection lent now and any lent from now on.
    void cancelAll();

private:
    std::mutex m_mutex;
    std::set<DatabaseConnection *> m_lent;
    bool m_cancelled = false;
};

// The database connections of one worker thread. A call borrows one; a
// result streamed to the client keeps it until its last byte. Connections
// come back to wait for the next call, a few of them at most: a worker needs
// one, and more only while a client is slow to read. A connection is opened
// only when a call needs one, so idle clients hold none.
class DatabasePool
{
public:
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        ~Lease();

        explicit operator bool() const { return m_connection != nullptr; }
        DatabaseConnection &operator*() const { return *m_connection; }
        DatabaseConnection *operator->() const { return m_connection.get(); }

    private:
        friend class DatabasePool;
        Lease(DatabasePool *pool, std::unique_ptr<DatabaseConnection> connection);
        void giveBack();

        DatabasePool *m_pool = nullptr;
        std::unique_ptr<DatabaseConnection> m_connection;
    };

    // Keeps up to `maxIdle` connections idle for the next calls.
    DatabasePool(DatabaseOpener opener, ActiveDatabases &active, int maxIdle = 2);
    ~DatabasePool();
    DatabasePool(const DatabasePool &) = delete;
    DatabasePool &operator=(const DatabasePool &) = delete;

    // A usable idle connection, or a new one; throws what the opener throws.
    Lease lease();
    int idleCount() const { return int(m_idle.size()); }

private:
    void giveBack(std::unique_ptr<DatabaseConnection> connection);

    DatabaseOpener m_opener;
    ActiveDatabases &m_active;
    size_t m_maxIdle;
    std::vector<std::unique_ptr<DatabaseConnection>> m_idle;
};
