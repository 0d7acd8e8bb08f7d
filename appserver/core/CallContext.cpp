#include "RemoteObject.h"

DatabaseConnection &CallContext::database()
{
    if (!m_lease)
        m_lease = m_pool.lease();
    return *m_lease;
}
