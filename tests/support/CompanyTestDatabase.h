#pragma once

#include "CompanyDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

// A small company database made for one test process: three clients (one
// whose key holds a quote), two employees and a CHT of every status on
// 2024-03-11 to 2024-03-14, on SQLite or on a PostgreSQL test cluster (the
// one COT_PG_INFO names, or another). The settings say where, and serve the
// server program's options.
class CompanyTestDatabase
{
public:
    enum class Kind { SQLite, PostgreSQL };

    // The reason when the kind is not available here, else empty.
    static QString unavailableReason(Kind kind, const QString &clusterInfo = clusterInfoPath());
    // The cluster of the ctest fixture pg_cluster.
    static QString clusterInfoPath();

    explicit CompanyTestDatabase(Kind kind, const QString &clusterInfo = clusterInfoPath());
    ~CompanyTestDatabase();

    Kind kind() const { return m_kind; }
    const DatabaseSettings &settings() const { return m_settings; }
    QStringList serverArguments() const;
    // Adds a CHT of client C1 on 2024-03-12, to tell this database apart.
    void addMarkerRow(const QString &nrsequcht);
    // Adds a pending CHT of the client, employee F1, on the day.
    void addChtOf(const QString &client, const QString &nrsequcht, const QDate &day);
    void addClient(const QString &code, const QString &registration, const QString &name);
    // Adds `count` pending CHTs of client C1 on 2024-04-01, each with a change
    // note of `noteLength` characters: a large answer.
    void addLargeChts(int count, int noteLength);

    // Takes the lock that keeps every reader of CHT waiting, from a
    // connection of the test's own, until released.
    void holdLock();
    void releaseLock();

private:
    void populate(QSqlDatabase &database);

    Kind m_kind;
    QTemporaryDir m_folder;
    DatabaseSettings m_settings;
    QString m_connectionName;
    bool m_locked = false;
};
