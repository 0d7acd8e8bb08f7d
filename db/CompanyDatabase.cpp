#include "CompanyDatabase.h"

#include "ChtStatus.h"
#include "SqlTransaction.h"
#include "SysUtils.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// Columns sized as the screens and the result packet read them. NUMERIC keeps
// amounts exact in both databases; queries cast them to DOUBLE PRECISION.
const std::initializer_list<const char *> schemaStatements = {
    "CREATE TABLE CLIENTE ("
    " CDCLIENTE VARCHAR(21) NOT NULL PRIMARY KEY,"
    " NRINSJURCLIE VARCHAR(25),"
    " NMFANTCLIE VARCHAR(50) NOT NULL,"
    " NMRAZSOCCLIE VARCHAR(50),"
    " IDTPIJURCLIE CHAR(1))",

    "CREATE TABLE FUNCIONARIO ("
    " CDFUNC VARCHAR(10) NOT NULL PRIMARY KEY,"
    " NMFUNC VARCHAR(40) NOT NULL)",

    "CREATE TABLE TIPOSERVICO ("
    " CDTIPOSERV VARCHAR(3) NOT NULL PRIMARY KEY,"
    " NMTIPOSERV VARCHAR(80) NOT NULL)",

    // A CHT is one numbered sheet of hours of a contracted service of a
    // proposal: the key is the service's identity plus the sheet's number.
    "CREATE TABLE CHT ("
    " NRPROPOSFAS VARCHAR(20) NOT NULL,"
    " NRVERPROPFAS VARCHAR(2) NOT NULL,"
    " CDTIPOSERV VARCHAR(3) NOT NULL REFERENCES TIPOSERVICO (CDTIPOSERV),"
    " NRSERVCONT VARCHAR(3) NOT NULL,"
    " NRSEQUCHT VARCHAR(5) NOT NULL,"
    " CDCLIENTE VARCHAR(21) NOT NULL REFERENCES CLIENTE (CDCLIENTE),"
    " CDFUNC VARCHAR(10) NOT NULL REFERENCES FUNCIONARIO (CDFUNC),"
    " DTINCLCHT TIMESTAMP NOT NULL,"
    " INICIOCSA TIMESTAMP,"
    " FIMCSA TIMESTAMP,"
    " IDSTATUSCHT CHAR(1) NOT NULL CHECK (IDSTATUSCHT IN (%1)),"  // the status letters
    " NRLANCTONF VARCHAR(10),"
    " NRINVOICE VARCHAR(10),"
    " DSALTERACAOCHT VARCHAR(2000),"
    " QTHRAPROFATUCHT VARCHAR(14),"
    " QTHREXTRSERVCHT VARCHAR(14),"
    " VRFATU NUMERIC(15, 2),"
    " PRIMARY KEY (NRPROPOSFAS, NRVERPROPFAS, CDTIPOSERV, NRSERVCONT, NRSEQUCHT))",

    // The query filters on the inclusion date and, optionally, on clients or
    // employees within it; the service-type key doubles as the FK's index.
    "CREATE INDEX IX_CHT_DTINCLCHT ON CHT (DTINCLCHT, IDSTATUSCHT)",
    "CREATE INDEX IX_CHT_CLIENTE ON CHT (CDCLIENTE, DTINCLCHT)",
    "CREATE INDEX IX_CHT_FUNCIONARIO ON CHT (CDFUNC, DTINCLCHT)",
    "CREATE INDEX IX_CHT_TIPOSERVICO ON CHT (CDTIPOSERV)",
};

const std::initializer_list<const char *> dropStatements = {
    "DROP TABLE IF EXISTS CHT",
    "DROP TABLE IF EXISTS TIPOSERVICO",
    "DROP TABLE IF EXISTS FUNCIONARIO",
    "DROP TABLE IF EXISTS CLIENTE",
};

QString qtDriverName(const QString &driver)
{
    if (driver == QLatin1String("sqlite"))
        return QStringLiteral("QSQLITE");
    if (driver == QLatin1String("postgres"))
        return QStringLiteral("QPSQL");
    throw Exception(QStringLiteral("Tipo de banco de dados desconhecido: \"%1\" (use sqlite ou postgres).").arg(driver));
}

// Qt's driver adds SQLITE_OPEN_CREATE unless the connection is read-only; a
// URI's mode=rw takes the creation away again.
void configureSqlite(QSqlDatabase &database, const DatabaseSettings &settings, CompanyDatabase::Access access)
{
    using Access = CompanyDatabase::Access;
    if (settings.path.isEmpty())
        throw Exception(QStringLiteral("O arquivo do banco de dados SQLite não foi informado."));
    const QFileInfo file(settings.path);
    if (access != Access::Create && !file.isFile())
        throw Exception(QStringLiteral("O arquivo do banco de dados SQLite não existe: %1.").arg(settings.path));
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")};
    if (access == Access::ReadOnly) {
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
        database.setDatabaseName(settings.path);
    } else if (access == Access::ReadWrite) {
        options << QStringLiteral("QSQLITE_OPEN_URI");
        database.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)
                                 + QStringLiteral("?mode=rw"));
    } else {
        database.setDatabaseName(settings.path);
    }
    database.setConnectOptions(options.join(u';'));
}

void configure(QSqlDatabase &database, const DatabaseSettings &settings, CompanyDatabase::Access access)
{
    if (settings.driver == QLatin1String("sqlite"))
        return configureSqlite(database, settings, access);
    database.setHostName(settings.host);
    database.setPort(settings.port);
    database.setDatabaseName(settings.name);
    database.setUserName(settings.user);
    // A server that does not answer fails the open instead of holding it for
    // the system's TCP time-out; PGCONNECT_TIMEOUT still decides when set.
    if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        database.setConnectOptions(QStringLiteral("connect_timeout=10"));
}

// The statuses a CHT may have, as the CHECK constraint lists them.
QString statusLiterals()
{
    QStringList literals;
    for (Cht::Status status : Cht::statuses)
        literals << QStringLiteral("'%1'").arg(QLatin1Char(Cht::letter(status)));
    return literals.join(QStringLiteral(", "));
}

void runInTransaction(QSqlDatabase &database, const QStringList &statements)
{
    SqlTransaction::run(database, [&] {
        for (const QString &statement : statements)
            CompanyDatabase::run(database, statement);
    });
}

// %1 in a statement stands for the status letters.
QStringList statements(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts) {
        const QString statement = QString::fromUtf8(text);
        list << (statement.contains(QLatin1String("%1")) ? statement.arg(statusLiterals()) : statement);
    }
    return list;
}

} // namespace

namespace CompanyDatabase {

void run(QSqlDatabase &database, const QString &text)
{
    QSqlQuery query(database);
    if (!query.exec(text))
        throw Exception(QStringLiteral("Falha no comando \"%1\": %2")
                            .arg(text.section(QLatin1Char(' '), 0, 2), query.lastError().text()));
}

QSqlDatabase open(const DatabaseSettings &settings, const QString &connectionName, Access access)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(qtDriverName(settings.driver), connectionName);
    try {
        configure(database, settings, access);
    } catch (...) {
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    if (!database.open()) {
        const QString error = database.lastError().text();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw Exception(QStringLiteral("Não foi possível abrir o banco de dados: %1").arg(error));
    }
    if (settings.driver == QLatin1String("sqlite")) {
        // SQLite checks foreign keys only when asked to, per connection.
        // Two defaults are kept on purpose: the file is read, never
        // memory-mapped (mmap_size 0), as a mapped file that another process
        // truncates turns the next read into SIGBUS for the whole process;
        // and a sort that outgrows the page cache goes to a temporary file
        // (temp_store FILE), so a large sort held by a client that stopped
        // reading does not hold its size in memory.
        run(database, QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    return database;
}

void createSchema(QSqlDatabase &database)
{
    runInTransaction(database, statements(schemaStatements));
}

void dropSchema(QSqlDatabase &database)
{
    runInTransaction(database, statements(dropStatements));
}

} // namespace CompanyDatabase
