/*
 * Drives the cluster script as a child process and reads back what the running cluster leaves in a
 * temporary folder. Starting, restarting and stopping go through run(), which builds the
 * environment, waits for the script and turns an exit status that was not allowed into an
 * exception. Ports, process ids and the balancer's address are read from small files in the folder
 * at the moment of asking, so they need a start() that returned an empty text. Statistics come
 * over the balancer's local socket instead.
 */
#include "ClusterScript.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>

#include <stdexcept>

namespace {

// The script's status for "not installed here".
constexpr int unavailableStatus = 77;
// Bounds one script call, so a start that brings up the whole cluster has to fit in this one
// minute.
constexpr int scriptTimeoutMs = 60'000;

std::runtime_error failure(const QString &message)
{
    return std::runtime_error(message.toStdString());
}

// Trimming drops the newline that would otherwise end up in the texts and numbers cut from the
// file. A file that cannot be opened raises, so it is not mistaken for a port or pid of 0.
QString contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("cannot read %1").arg(path));
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

ClusterScript::ClusterScript()
{
    if (!m_state.isValid())
        throw failure(QStringLiteral("no temporary folder for the cluster"));
}

ClusterScript::~ClusterScript()
{
    // An exception must not leave a destructor, hence the catch. m_state is destroyed after this
    // body, so the script still finds its folder while stopping.
    if (m_started) {
        try {
            stop();
        } catch (const std::exception &) {
            // Already reported by the test that met it.
        }
    }
}

QString ClusterScript::run(const QStringList &arguments, QList<int> allowed, int *status) const
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("COT_CLUSTER_DIR"), m_state.path());
    // The port is not known in advance with this setting; balancerPort() learns it from the state
    // folder after the start.
    environment.insert(QStringLiteral("COT_CLUSTER_PORT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("COT_CLUSTER_TLS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("COT_BIN_DIR"), QStringLiteral(COT_PROGRAM_DIR));
    script.setProcessEnvironment(environment);
    script.start(QStringLiteral(COT_CLUSTER_SCRIPT), arguments);
    const bool finished = script.waitForFinished(scriptTimeoutMs);
    // Read before the timeout check, so the exception for a script that hangs still carries what
    // it had printed.
    const QString errors = QString::fromUtf8(script.readAllStandardError()).trimmed();
    if (!finished) {
        // Waiting after the kill lets the process end before the QProcess is destroyed. A script
        // that could not be launched also comes this way, as waitForFinished() returns false for
        // it.
        script.kill();
        script.waitForFinished();
        throw failure(QStringLiteral("scripts/cluster %1 did not finish: %2").arg(arguments.join(' '), errors));
    }
    // exitCode() means something only after a normal exit. A crash becomes -1, which no caller
    // here allows, so it raises below.
    const int exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    if (status)
        *status = exitCode;
    if (!allowed.contains(exitCode))
        throw failure(QStringLiteral("scripts/cluster %1 failed (%2): %3").arg(arguments.join(' ')).arg(exitCode).arg(errors));
    // With status 77 the explanation is on standard error, so that text is returned in place of
    // the output.
    return exitCode == unavailableStatus ? errors : QString::fromUtf8(script.readAllStandardOutput());
}

QString ClusterScript::start(int instances)
{
    int status = 0;
    // Set before the call: if the script fails halfway and run() raises, the destructor still
    // stops whatever came up. The unavailable case takes it back.
    m_started = true;
    const QString output = run({QStringLiteral("start"), QString::number(instances)}, {0, unavailableStatus}, &status);
    if (status == unavailableStatus) {
        m_started = false;
        // An empty text means success to the caller, so a refusal without explanation gets a
        // default reason.
        return output.isEmpty() ? QStringLiteral("the cluster is not available here") : output;
    }
    return {};
}

void ClusterScript::startInstance(int k)
{
    run({QStringLiteral("start-instance"), QString::number(k)});
}

void ClusterScript::stop()
{
    // Cleared first, so that a stop that raises is not tried a second time by the destructor.
    m_started = false;
    run({QStringLiteral("stop")});
}

QString ClusterScript::stateFile(const QString &name) const
{
    return m_state.filePath(name);
}

Wire::TlsFiles ClusterScript::clientTls() const
{
    return {stateFile(QStringLiteral("tls/client.pem")), stateFile(QStringLiteral("tls/client.key")),
            stateFile(QStringLiteral("tls/company-ca.pem")), {}};
}

QString ClusterScript::balancerHost() const
{
    // The file holds host and port with a colon between: "localhost:41000" gives "localhost" here
    // and 41000 in balancerPort().
    return contents(stateFile(QStringLiteral("balancer"))).section(':', 0, 0);
}

int ClusterScript::balancerPort() const
{
    return contents(stateFile(QStringLiteral("balancer"))).section(':', 1, 1).toInt();
}

int ClusterScript::instancePort(int k) const
{
    return contents(stateFile(QStringLiteral("appserver-%1.port").arg(k))).toInt();
}

qint64 ClusterScript::instancePid(int k) const
{
    return contents(stateFile(QStringLiteral("appserver-%1.pid").arg(k))).toLongLong();
}

QMap<QString, QString> ClusterScript::balancerStats(int k) const
{
    QLocalSocket socket;
    socket.connectToServer(stateFile(QStringLiteral("haproxy.sock")));
    if (!socket.waitForConnected(2'000))
        throw failure(QStringLiteral("the balancer's stats socket: %1").arg(socket.errorString()));
    socket.write("show stat\n");
    // The answer may arrive in several pieces, so it is gathered until the socket closes or stays
    // silent for two seconds.
    QByteArray answer;
    // The balancer closes the socket after one command's answer.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2'000))
        answer += socket.readAll();
    // Picks up bytes that came together with the close, after which the loop no longer runs.
    answer += socket.readAll();

    const QList<QByteArray> lines = answer.split('\n');
    if (lines.isEmpty() || !lines.first().startsWith("# "))
        throw failure(QStringLiteral("unexpected answer of the stats socket: %1").arg(QString::fromUtf8(answer.left(200))));
    // The header line starts with "# ", two characters that would otherwise stick to the first
    // column name.
    const QList<QByteArray> names = lines.first().mid(2).split(',');
    const QByteArray server = "app" + QByteArray::number(k);
    for (const QByteArray &line : lines) {
        const QList<QByteArray> values = line.split(',');
        // The size check guards at(1) against blank lines. The header fails the comparison too, so
        // it needs no special case.
        if (values.size() < 2 || values.at(0) != "appservers" || values.at(1) != server)
            continue;
        QMap<QString, QString> row;
        // Names and values are paired by position, up to the shorter of the two lists.
        for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
            row.insert(QString::fromUtf8(names.at(i)), QString::fromUtf8(values.at(i)));
        return row;
    }
    throw failure(QStringLiteral("the balancer does not know %1").arg(QString::fromUtf8(server)));
}
