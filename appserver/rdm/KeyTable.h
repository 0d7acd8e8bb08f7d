#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A temporary table of one key column, private to its connection, that a
// query joins against: a key list of any length then costs one bound insert
// per key instead of a statement whose shape depends on the list. Each
// instance has a table of its own, named from `prefix` and a process-wide
// number, so objects sharing a connection never share rows; it is dropped
// with the instance, or with the connection at the latest.
class KeyTable
{
public:
    KeyTable(QSqlDatabase database, const QString &prefix, int keySize);
    ~KeyTable();
    KeyTable(const KeyTable &) = delete;
    KeyTable &operator=(const KeyTable &) = delete;

    const QString &name() const { return m_name; }
    // Replaces the table's rows with `keys` (distinct); throws Exception with
    // the driver's error.
    void fill(const QStringList &keys);

private:
    void createOnce();
    void insertChunk(const QStringList &keys, qsizetype from, qsizetype count);
    void run(const QString &statement);

    QSqlDatabase m_database;
    QString m_name;
    int m_keySize;
    bool m_created = false;
};
