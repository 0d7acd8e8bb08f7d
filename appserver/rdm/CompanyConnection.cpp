/*
 * Picks the driver class for a company database and holds what both drivers share: ownership of
 * the Qt connection, cancellation and the wording for stopped statements. A connection made by
 * open() belongs to the object, which closes and unregisters it on destruction; one passed to
 * adopt() is left to its caller. Failures on either path reach the caller as EDatabaseError.
 */
#include "CompanyConnection.h"

#include "PostgresConnection.h"
#include "SqliteConnection.h"

#include <QLocale>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {
// Qt registers connections by name for the whole process, so each open takes a new number; the
// atomic keeps two threads from getting the same one.
std::atomic<quint64> connectionNumbers{0};
} // namespace

int ParallelReads::defaultDegree()
{
    // Two processors give 2 and sixteen give 4; the lower bound keeps the result a usable degree,
    // 1 being an unsplit read.
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void CompanyConnection::configureProcess()
{
    // SQLite refuses this call once it is initialised. The refusal is only logged, because the
    // statistics cost speed and not correctness.
    if (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) != SQLITE_OK)
        std::fprintf(stderr, "appserver: SQLite was initialised before its memory statistics could be turned off\n");
}

std::unique_ptr<CompanyConnection> CompanyConnection::open(const DatabaseSettings &settings,
                                                           const ServerDatabaseOptions &options)
{
    const QString name = QStringLiteral("appserver-database-%1").arg(++connectionNumbers);
    QSqlDatabase database;
    try {
        database = CompanyDatabase::open(settings, name, CompanyDatabase::Access::ReadOnly);
    } catch (const Exception &error) {
        // Rethrown under the one type callers handle for database failures; only the message is
        // carried over.
        throw EDatabaseError(error.Message());
    }
    if (settings.driver == QLatin1String("postgres"))
        return std::make_unique<PostgresConnection>(std::move(database), true, options);
    return std::make_unique<SqliteConnection>(std::move(database), true, options);
}

std::unique_ptr<CompanyConnection> CompanyConnection::adopt(QSqlDatabase database, const ServerDatabaseOptions &options)
{
    if (database.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<PostgresConnection>(std::move(database), false, options);
    if (database.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<SqliteConnection>(std::move(database), false, options);
    throw EDatabaseError(QStringLiteral("Banco de dados sem suporte no servidor de aplicação: %1.").arg(database.driverName()));
}

CompanyConnection &CompanyConnection::of(DatabaseConnection &connection)
{
    if (auto *company = dynamic_cast<CompanyConnection *>(&connection))
        return *company;
    throw EDatabaseError(QStringLiteral("O servidor de aplicação não está ligado ao banco da empresa."));
}

CompanyConnection::CompanyConnection(QSqlDatabase database, bool owned, const ServerDatabaseOptions &options)
    : m_database(std::move(database)), m_options(options), m_owned(owned)
{
}

CompanyConnection::~CompanyConnection()
{
    if (!m_owned)
        return;
    // The name must be read while the handle still refers to the connection. Assigning an empty
    // QSqlDatabase then drops this object's reference, since Qt warns that a connection is still
    // in use when removeDatabase finds one.
    const QString name = m_database.connectionName();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QList<QByteArray> CompanyConnection::texts(const PreparedQuery &query, qint64 every)
{
    QList<QByteArray> values;
    eachText(query, every, [&values](QByteArray value) { values.append(std::move(value)); });
    return values;
}

void CompanyConnection::cancel()
{
    // The flag goes first, so a statement broken off by interrupt() already finds isCancelled()
    // true. Nothing clears it again: the connection stays cancelled.
    m_cancelled = true;
    interrupt();
}

QString CompanyConnection::cancelledMessage() const
{
    return QStringLiteral("a consulta foi cancelada porque o servidor de aplicação está parando");
}

QString CompanyConnection::timeoutMessage() const
{
    // Dividing by 1000.0 keeps fractions: 60000 ms reads as 60, and 1500 ms as 1.5 with the
    // locale's decimal sign.
    return QStringLiteral("a consulta foi cancelada por passar de %1 s, o tempo limite do servidor de aplicação")
        .arg(QLocale().toString(m_options.statementTimeoutMs / 1000.0, 'g', 6));
}
