#pragma once

#include <QDeadlineTimer>

#include <condition_variable>
#include <mutex>

// The connections open across the server, held under a cap, and waited on
// at shutdown.
class ConnectionCount
{
public:
    explicit ConnectionCount(int max) : m_max(max) {}

    // Counts one more, unless the cap is reached.
    bool tryOpen();
    void closed();
    int open() const;
    // True once none is left, false at the deadline.
    bool waitUntilNone(QDeadlineTimer deadline);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_max;
    int m_open = 0;
};
