#include "RemoteObject.h"

DatabaseConnection &CallContext::database()
{
    if (!m_lease)
        m_lease = m_pool.lease();
    return *m_lease;
}

std::vector<DatabasePool::Lease> CallContext::moreDatabases(int count)
{
    std::vector<DatabasePool::Lease> leases;
    try {
        while (int(leases.size()) < count)
            leases.push_back(m_pool.lease());
    } catch (const std::exception &) {
        // A database that takes no more connections reads with those it gave.
    }
    return leases;
}
