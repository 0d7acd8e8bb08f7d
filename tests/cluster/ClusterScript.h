#pragma once

#include "WireTls.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// scripts/cluster on a state folder of its own, with the built programs, a
// free balancer port and TLS. The destructor stops what it started.
class ClusterScript
{
public:
    ClusterScript();
    ~ClusterScript();

    ClusterScript(const ClusterScript &) = delete;
    ClusterScript &operator=(const ClusterScript &) = delete;

    // Starts PostgreSQL, the instances and the balancer. Returns the reason
    // when this machine lacks what it needs (HAProxy, socat, PostgreSQL),
    // else an empty text; raises std::runtime_error on any other failure.
    QString start(int instances);
    // Starts instance k (from 1) again on its own port.
    void startInstance(int k);
    void stop();

    // What a client of the company shows and trusts: the instances speak
    // TLS with client certificates, passed through by the balancer.
    Wire::TlsFiles clientTls() const;
    QString balancerHost() const;
    int balancerPort() const;
    int instancePort(int k) const;
    qint64 instancePid(int k) const;
    // The balancer's statistics of instance k by column name (HAProxy's
    // "show stat": status, scur, stot, ...), read from its stats socket.
    QMap<QString, QString> balancerStats(int k) const;

private:
    // The script's standard output; raises unless it ends with one of the
    // statuses allowed.
    QString run(const QStringList &arguments, QList<int> allowed = {0}, int *status = nullptr) const;
    QString stateFile(const QString &name) const;

    QTemporaryDir m_state;
    bool m_started = false;
};
