#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The built appserver program (or the one COT_APPSERVER names), run for a test: started with the given
// arguments, ready once it has printed its listening line, from which the
// port (usually an ephemeral one: pass --port 0) is read. The destructor
// stops it: SIGTERM, then a kill if it lingers.
class AppServerProcess
{
public:
    // Raises std::runtime_error, with what the program wrote to stderr,
    // when it does not start listening within the time-out.
    explicit AppServerProcess(const QStringList &arguments, int startTimeoutMs = 10'000);
    ~AppServerProcess();

    AppServerProcess(const AppServerProcess &) = delete;
    AppServerProcess &operator=(const AppServerProcess &) = delete;

    const QString &address() const { return m_address; }
    int port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    // The program's resident memory now, from /proc, in KiB.
    qint64 residentKb() const;

    // Sends SIGTERM and waits; true when the program ended by itself with status 0.
    bool terminate(int timeoutMs = 5'000);
    QString standardError();
    // Waits until the program writes something, for `timeoutMs` at most.
    void waitForOutput(int timeoutMs) { m_process.waitForReadyRead(timeoutMs); }

    static QString executable();

private:
    void readListeningLine(int timeoutMs);

    QProcess m_process;
    QString m_address;
    int m_port = 0;
};
