/*
 * Lends database connections to calls and keeps a few returned ones for reuse. A Lease owns its
 * connection and has it listed in ActiveDatabases until it ends or is assigned over, when the
 * connection goes back to the pool. The mutex guards only that list and its cancelled flag, which
 * another thread reaches through cancelAll(); the idle connections have no lock and belong to the
 * worker's thread.
 */
#include "DatabasePool.h"

#include "AppServerError.h"

#include <algorithm>

void ActiveDatabases::add(DatabaseConnection *connection)
{
    std::lock_guard lock(m_mutex);
    m_lent.insert(connection);
    // cancelAll() may have run before this loan, and its loop did not see this connection.
    if (m_cancelled)
        connection->cancel();
}

void ActiveDatabases::remove(DatabaseConnection *connection)
{
    std::lock_guard lock(m_mutex);
    m_lent.erase(connection);
}

void ActiveDatabases::cancelAll()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    for (DatabaseConnection *connection : m_lent)
        connection->cancel();
}

DatabasePool::Lease::Lease(DatabasePool *pool, std::unique_ptr<DatabaseConnection> connection)
    : m_pool(pool), m_connection(std::move(connection))
{
    m_pool->m_active.add(m_connection.get());
}

DatabasePool::Lease::Lease(Lease &&other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)), m_connection(std::move(other.m_connection))
{
}

DatabasePool::Lease &DatabasePool::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

DatabasePool::Lease::~Lease()
{
    giveBack();
}

void DatabasePool::Lease::giveBack()
{
    if (!m_connection)
        return;
    // Struck off first: the pool may destroy the connection, and cancelAll() must not meet a
    // dangling pointer.
    m_pool->m_active.remove(m_connection.get());
    m_pool->giveBack(std::move(m_connection));
}

DatabasePool::DatabasePool(DatabaseOpener opener, ActiveDatabases &active, int maxIdle)
    : m_opener(std::move(opener)), m_active(active), m_maxIdle(size_t(std::max(maxIdle, 0)))
{
}

DatabasePool::~DatabasePool() = default;

DatabasePool::Lease DatabasePool::lease()
{
    while (!m_idle.empty()) {
        // The last one returned is tried first; an unusable one is destroyed before the next try.
        std::unique_ptr<DatabaseConnection> connection = std::move(m_idle.back());
        m_idle.pop_back();
        if (connection->isUsable())
            return Lease(this, std::move(connection));
    }
    if (!m_opener)
        throw EAppServerError(QStringLiteral("O servidor de aplicação não tem banco de dados."));
    std::unique_ptr<DatabaseConnection> opened = m_opener();
    return Lease(this, std::move(opened));
}

void DatabasePool::giveBack(std::unique_ptr<DatabaseConnection> connection)
{
    if (m_idle.size() < m_maxIdle)
        m_idle.push_back(std::move(connection));
}
