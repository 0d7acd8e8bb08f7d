#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call on the thread that made this object,
// through a pipe, so that the program shuts down cleanly from its event loop.
// One instance per process.
class ShutdownSignals : public QObject
{
public:
    explicit ShutdownSignals(std::function<void()> onSignal);
    ~ShutdownSignals() override;

private:
    static void handle(int signal);
    void activated();

    std::function<void()> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};
