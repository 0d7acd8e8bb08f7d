/*
 * Keeps the number of open connections behind one mutex, so that the listener's thread, the
 * workers and a waiting shutdown agree on it.
 */
#include "ConnectionCount.h"

#include <chrono>

bool ConnectionCount::tryOpen()
{
    std::lock_guard lock(m_mutex);
    if (m_open >= m_max)
        return false;
    ++m_open;
    return true;
}

void ConnectionCount::closed()
{
    {
        std::lock_guard lock(m_mutex);
        --m_open;
    }
    m_changed.notify_all();
}

int ConnectionCount::open() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool ConnectionCount::waitUntilNone(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    // A deadline already past becomes a wait of 0, which still reports whether none is open.
    return m_changed.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())),
                              [this] { return m_open == 0; });
}
