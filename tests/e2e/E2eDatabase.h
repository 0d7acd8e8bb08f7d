#pragma once

#include "CompanyDatabase.h"

#include <QStringList>
#include <QTemporaryDir>

// A small company database made for one test process: three clients (one
// whose key holds a quote), two employees and a CHT of every status on
// 2024-03-11 to 2024-03-14, on SQLite or on the PostgreSQL test cluster. The
// settings say where, and serve the server program's options.
class E2eDatabase
{
public:
    enum class Kind { SQLite, PostgreSQL };

    // The reason when the kind is not available here, else empty.
    static QString unavailableReason(Kind kind);
    explicit E2eDatabase(Kind kind);
    ~E2eDatabase();

    const DatabaseSettings &settings() const { return m_settings; }
    QStringList serverArguments() const;
    // Adds a CHT of client C1 on 2024-03-12, to tell this database apart.
    void addMarkerRow(const QString &nrsequcht);

private:
    void populate(QSqlDatabase &database);

    Kind m_kind;
    QTemporaryDir m_folder;
    DatabaseSettings m_settings;
    QString m_connectionName;
};
