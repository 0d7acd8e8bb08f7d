/*
 * Turns SIGTERM and SIGINT into a callback run from the event loop. The signal handler only writes
 * a byte to a pipe; a socket notifier watches the other end, and activated() empties the pipe and
 * runs the callback, free of the limits on code inside a handler.
 */
#include "ShutdownSignals.h"

#include "AppServerError.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Global because a signal handler is given no object, so only one ShutdownSignals can exist at a
// time.
int signalPipe[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT};
} // namespace

ShutdownSignals::ShutdownSignals(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    // Opened before the handlers are installed, so they find it ready. Non-blocking, so the
    // handler cannot stall on a full pipe and the draining loop ends on an empty one.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw EAppServerError(QStringLiteral("Não foi possível preparar o tratamento de sinais."));
    m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { activated(); });

    struct sigaction action = {};
    action.sa_handler = &ShutdownSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    // The handlers go before the pipe they write to, and the notifier before the descriptor it
    // watches.
    for (int signal : handledSignals)
        std::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void ShutdownSignals::handle(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void ShutdownSignals::activated()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0)
        continue; // one shutdown, however many signals came
    m_onSignal();
}
