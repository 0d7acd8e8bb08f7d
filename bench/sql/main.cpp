// cot-call-sql: what the database's own clients need to run a call on equal
// terms with appserver: the call's SQL as the server builds it (with its
// values written in, or with placeholders and the values apart), and the
// PRAGMA settings a SQLite connection opened the server's way has.
#include "CompanyConnection.h"
#include "ConsultaCHTFilter.h"
#include "ConsultaCHTStatement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Messages go to stderr, so stdout carries nothing but SQL, values or settings for whoever reads
// it. Being noreturn, it can end callArguments without a return value there.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "cot-call-sql: %s\n", qPrintable(message));
    std::exit(2);
}

// The two calls bench/run measures, on the large demo data.
QList<Variant> callArguments(const QString &call)
{
    // Builds the list in the order ConsultaCHTFilter::fromArguments takes it; the two calls differ
    // only in the third value and the dates.
    const auto arguments = [](const char *situacao, QDate from, QDate to) {
        return QList<Variant>{Variant(QStringLiteral("T")), Variant(QStringLiteral("T")),
                              Variant(QString::fromLatin1(situacao)), Variant(TDateTime::fromDate(from)),
                              Variant(TDateTime::fromDate(to))};
    };
    if (call == QLatin1String("everything"))
        return arguments("_P_A_R_N_", QDate(2000, 1, 1), QDate(2100, 1, 1));
    if (call == QLatin1String("small"))
        return arguments("_P_", QDate(2023, 3, 10), QDate(2023, 3, 10));
    fail(QStringLiteral("--call deve ser everything ou small"));
}

// Makes an SQL text literal, doubling the quotes inside: O'Brien becomes 'O''Brien'. Numbers are
// quoted as well, 5 as '5'. The copy is needed because replace changes the array it is called on.
QByteArray quoted(const QByteArray &value)
{
    return '\'' + QByteArray(value).replace('\'', "''") + '\'';
}

// Puts the values in place of the placeholders, first to first: "a = ? AND b = ?" with x and y
// gives "a = 'x' AND b = 'y'". Every question mark in the SQL counts as a placeholder, so there
// must be a value for each. Only the original text is scanned, so a question mark inside a value
// stays as it is.
QByteArray inlined(const PreparedQuery &query)
{
    QByteArray sql;
    qsizetype next = 0;
    for (char c : query.sql)
        sql += c == '?' ? quoted(query.parameters.at(next++)) : QByteArray(1, c);
    return sql;
}

// The settings that change how a read runs, as the server's connection has them.
QByteArray serverPragmas(const QString &path)
{
    const DatabaseSettings settings{QStringLiteral("sqlite"), path, {}, 0, {}, {}};
    QByteArray pragmas;
    {
        // Lives in its own block, with the connection and the queries below, so that all of them
        // are gone before removeDatabase. It is declared outside the try because it is used after
        // it.
        QSqlDatabase database;
        try {
            database = CompanyDatabase::open(settings, QStringLiteral("pragmas"), CompanyDatabase::Access::ReadOnly);
        } catch (const Exception &error) {
            fail(error.Message());
        }
        // Adopted before the settings are read, so that anything this step changes shows in the
        // output.
        const std::unique_ptr<CompanyConnection> server = CompanyConnection::adopt(database);
        for (const char *name : {"cache_size", "mmap_size", "temp_store", "foreign_keys", "threads", "query_only"}) {
            QSqlQuery query(database);
            if (query.exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))) && query.next())
                pragmas += "PRAGMA " + QByteArray(name) + " = " + query.value(0).toByteArray() + ";\n";
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pragmas"));
    return pragmas;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Imprime o SQL de uma chamada como o servidor o monta, ou os PRAGMAs de uma conexão SQLite do servidor."));
    parser.addHelpOption();
    parser.addOptions({
        {"call", "everything (todos os CHTs) ou small (a chamada de 24 linhas). Padrão: everything.", "CALL",
         "everything"},
        {"dialect", "sqlite ou postgres. Padrão: sqlite.", "DIALECT", "sqlite"},
        {"form", "inline (valores no texto), prepared (com ?) ou params (os valores, um por linha). Padrão: inline.",
         "FORM", "inline"},
        {"pragmas-of", "Imprime os PRAGMAs da conexão do servidor a este arquivo SQLite e sai.", "FILE"},
    });
    parser.process(app);

    // Comes first and returns, so the options for the call are neither needed nor checked here.
    if (parser.isSet("pragmas-of")) {
        std::fputs(serverPragmas(parser.value("pragmas-of")).constData(), stdout);
        return 0;
    }
    // Checked before the choice below, where anything but sqlite is taken as PostgreSQL.
    const QString dialectName = parser.value("dialect");
    if (dialectName != QLatin1String("sqlite") && dialectName != QLatin1String("postgres"))
        fail(QStringLiteral("--dialect deve ser sqlite ou postgres"));
    const auto dialect = dialectName == QLatin1String("sqlite") ? CompanyConnection::Dialect::SQLite
                                                                : CompanyConnection::Dialect::PostgreSQL;
    PreparedQuery query;
    // Building the filter or the statement can throw; the error then ends the program with its
    // message and status 2, before anything is printed.
    try {
        query = ConsultaCHTStatement::forFilter(ConsultaCHTFilter::fromArguments(callArguments(parser.value("call"))),
                                                dialect);
    } catch (const Exception &error) {
        fail(error.Message());
    }
    // The inline form ends with a semicolon, ready to run; the prepared form has none. For params,
    // the first line belongs to the first placeholder, the second to the next, and a query without
    // values prints nothing.
    const QString form = parser.value("form");
    if (form == QLatin1String("inline"))
        std::printf("%s;\n", inlined(query).constData());
    else if (form == QLatin1String("prepared"))
        std::printf("%s\n", query.sql.constData());
    else if (form == QLatin1String("params"))
        for (const QByteArray &value : query.parameters)
            std::printf("%s\n", value.constData());
    else
        fail(QStringLiteral("--form deve ser inline, prepared ou params"));
    return 0;
}
