/*
 * Command-line tool that creates the company database's schema and, unless told otherwise, fills
 * it with demo rows. Options are parsed into one struct, which then drives opening, optional
 * dropping, creation and filling in that order. Failures travel as Exception up to main, which
 * prints the message and returns 1.
 */
#include "CompanyDatabase.h"
#include "DemoData.h"
#include "SysUtils.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

struct Options
{
    DatabaseSettings database;
    DemoDataSizes sizes;
    bool force = false;
    bool schemaOnly = false;
};

// Returns the fallback unchecked when the option is absent. Zero is accepted and a text such as
// 12x is refused; DemoData::generate applies the tighter limits on the row counts.
int positiveNumber(const QCommandLineParser &parser, const QString &name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0)
        throw Exception(QStringLiteral("--%1 espera um número inteiro não negativo.").arg(name));
    return value;
}

Options parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria o esquema do banco da empresa e o preenche com dados de "
                                                    "demonstração determinísticos."));
    parser.addHelpOption();
    parser.addOptions({
        {"db-driver", "sqlite (padrão) ou postgres.", "driver", "sqlite"},
        {"db-path", "Arquivo SQLite.", "path"},
        {"db-host", "Servidor PostgreSQL.", "host"},
        {"db-port", "Porta do PostgreSQL (padrão 5432).", "port"},
        {"db-name", "Banco PostgreSQL.", "name"},
        {"db-user", "Usuário PostgreSQL; a senha vem de PGPASSWORD, PGPASSFILE ou ~/.pgpass.", "user"},
        {"clients", "Quantidade de clientes.", "n"},
        {"employees", "Quantidade de funcionários.", "n"},
        {"service-types", "Quantidade de tipos de serviço.", "n"},
        {"chts", "Quantidade de CHTs.", "n"},
        {"large", "Tamanho de benchmark: 100.000 CHTs (as opções de quantidade ainda valem)."},
        {"force", "Apaga as tabelas existentes antes de criá-las."},
        {"schema-only", "Cria só o esquema, sem dados de demonstração."},
    });
    // Ends the process itself on --help or an unknown option, so those cases never reach the
    // handler in main.
    parser.process(app);

    Options options;
    options.database.driver = parser.value("db-driver");
    options.database.path = parser.value("db-path");
    options.database.host = parser.value("db-host");
    options.database.port = positiveNumber(parser, "db-port", 5432);
    options.database.name = parser.value("db-name");
    options.database.user = parser.value("db-user");
    // The chosen preset only supplies fallbacks, so single counts still override it: --large
    // --chts 500 gives 2000 clients, 400 employees, 40 service types and 500 CHTs.
    const DemoDataSizes base = parser.isSet("large") ? DemoDataSizes::large() : DemoDataSizes();
    options.sizes = {positiveNumber(parser, "clients", base.clients),
                     positiveNumber(parser, "employees", base.employees),
                     positiveNumber(parser, "service-types", base.serviceTypes),
                     positiveNumber(parser, "chts", base.chts)};
    options.force = parser.isSet("force");
    options.schemaOnly = parser.isSet("schema-only");
    return options;
}

void createDemoDatabase(const Options &options)
{
    QSqlDatabase database = CompanyDatabase::open(options.database, QStringLiteral("demodata"), CompanyDatabase::Access::Create);
    // Dropping has to precede createSchema. Filling comes last, as it needs the tables, and runs
    // in a transaction of its own.
    if (options.force)
        CompanyDatabase::dropSchema(database);
    CompanyDatabase::createSchema(database);
    if (!options.schemaOnly)
        DemoData::generate(database, options.sizes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared outside the try block so that the handler can still write to it.
    QTextStream err(stderr);
    try {
        const Options options = parse(app);
        QElapsedTimer timer;
        // Started after parsing, so the reported time covers only the database work.
        timer.start();
        createDemoDatabase(options);
        QTextStream out(stdout);
        if (options.schemaOnly)
            out << QStringLiteral("esquema criado em %1 ms\n").arg(timer.elapsed());
        else
            out << QStringLiteral("%1 clientes, %2 funcionários, %3 tipos de serviço, %4 CHTs em %5 ms\n")
                       .arg(options.sizes.clients).arg(options.sizes.employees).arg(options.sizes.serviceTypes)
                       .arg(options.sizes.chts).arg(timer.elapsed());
        return 0;
    } catch (const Exception &e) {
        err << "cot-demodata: " << e.Message() << '\n';
        return 1;
    }
}
