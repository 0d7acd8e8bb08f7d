/*
 * Loads a key list into a temporary table in bounded batches. The first fill creates the table;
 * each fill then empties and reloads it inside one SqlTransaction::run. Statements that fail there
 * end in fail(), which throws with the query's error text.
 */
#include "KeyTable.h"

#include "SqlTransaction.h"
#include "SysUtils.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {
// Rows per INSERT: far below every driver's limit on bound values.
constexpr qsizetype chunkSize = 500;
std::atomic<quint64> instances{0};

[[noreturn]] void fail(const QSqlQuery &query)
{
    throw Exception(QStringLiteral("Falha ao preparar a lista de chaves da consulta: %1").arg(query.lastError().text()));
}
} // namespace

KeyTable::KeyTable(QSqlDatabase database, const QString &prefix, int keySize)
    : m_database(std::move(database)), m_name(prefix + u'_' + QString::number(++instances)), m_keySize(keySize)
{
}

KeyTable::~KeyTable()
{
    // The result of the drop is ignored, as a destructor must not throw.
    if (m_created && m_database.isOpen())
        QSqlQuery(m_database).exec(QStringLiteral("DROP TABLE %1").arg(m_name));
}

void KeyTable::fill(const QStringList &keys)
{
    // Stays outside the transaction: a rollback that undid the CREATE would leave m_created true
    // with no table.
    createOnce();
    SqlTransaction::run(m_database, [&] {
        run(QStringLiteral("DELETE FROM %1").arg(m_name));
        // 1200 keys go as 500, 500 and 200; an empty list just leaves the table empty.
        for (qsizetype from = 0; from < keys.size(); from += chunkSize)
            insertChunk(keys, from, std::min(chunkSize, keys.size() - from));
    });
}

void KeyTable::createOnce()
{
    if (m_created)
        return;
    run(QStringLiteral("CREATE TEMP TABLE %1 (CHAVE VARCHAR(%2) NOT NULL PRIMARY KEY)")
            .arg(m_name).arg(m_keySize));
    // Reached only if the CREATE succeeded, so a failed one is tried again by the next fill.
    m_created = true;
}

void KeyTable::insertChunk(const QStringList &keys, qsizetype from, qsizetype count)
{
    QStringList rows(count, QStringLiteral("(?)"));
    QSqlQuery query(m_database);
    if (!query.prepare(QStringLiteral("INSERT INTO %1 (CHAVE) VALUES %2").arg(m_name, rows.join(u','))))
        fail(query);
    for (qsizetype i = 0; i < count; ++i)
        query.bindValue(int(i), keys[from + i]);
    if (!query.exec())
        fail(query);
}

void KeyTable::run(const QString &statement)
{
    QSqlQuery query(m_database);
    if (!query.exec(statement))
        fail(query);
}
