/*
 * Runs the server program as a child process and learns its address and port from the first line
 * it prints. The constructor returns only once that line is parsed, so a finished object can be
 * connected to at once. The destructor asks a child that still runs to end, and kills it if that
 * does not succeed.
 */
#include "AppServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <stdexcept>

namespace {
// The address is cut out right after this prefix, so its closing space counts.
const QByteArray listeningPrefix = "appserver listening on ";
}

// COT_APPSERVER runs the tests against another build of the program.
QString AppServerProcess::executable()
{
    return qEnvironmentVariable("COT_APPSERVER", QStringLiteral(COT_APPSERVER_PATH));
}

AppServerProcess::AppServerProcess(const QStringList &arguments, int startTimeoutMs)
{
    m_process.start(executable(), arguments);
    readListeningLine(startTimeoutMs);
}

AppServerProcess::~AppServerProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (!terminate()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void AppServerProcess::readListeningLine(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Ends on a whole line, on the child's exit or at the deadline. Output can arrive in pieces,
    // so each pass waits just for the time that is left.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray line = m_process.readLine().trimmed();
    // The last colon, because an IPv6 address has colons of its own: "appserver listening on
    // ::1:8080" gives address ::1 and port 8080.
    const qsizetype colon = line.lastIndexOf(':');
    bool portOk = false;
    if (line.startsWith(listeningPrefix) && colon > 0)
        m_port = line.mid(colon + 1).toInt(&portOk);
    if (!portOk) {
        // A constructor that throws gets no destructor call, so the child is stopped here, before
        // the exception.
        m_process.kill();
        m_process.waitForFinished();
        throw std::runtime_error(
            QStringLiteral("appserver did not start listening; first line \"%1\", stderr: %2")
                .arg(QString::fromUtf8(line), QString::fromUtf8(m_process.readAllStandardError()))
                .toStdString());
    }
    m_address = QString::fromUtf8(line.mid(listeningPrefix.size(), colon - listeningPrefix.size()));
}

bool AppServerProcess::terminate(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(timeoutMs))
            return false;
    }
    // A child that had ended before the call is judged in the same way, so an earlier crash
    // answers false.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString AppServerProcess::standardError()
{
    return QString::fromUtf8(m_process.readAllStandardError());
}

qint64 AppServerProcess::residentKb() const
{
    // Linux only. The line looks like "VmRSS:    5120 kB"; the text after the six-character label
    // is trimmed and cut at the space, giving 5120. Without the file or the line the answer is -1.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}
