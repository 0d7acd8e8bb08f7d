#include "AppServer.h"
#include "CompanyDatabase.h"
#include "ShutdownSignals.h"
#include "rdmConsultaCHT.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

struct Options
{
    AppServerSettings server;
    DatabaseSettings database;
};

void printError(const QString &message)
{
    std::fprintf(stderr, "appserver: %s\n", qPrintable(message));
}

[[noreturn]] void fail(const QString &message, int status)
{
    printError(message);
    std::exit(status);
}

qint64 number(const QCommandLineParser &parser, const QString &option, qint64 min, qint64 max)
{
    bool ok = false;
    const qint64 value = parser.value(option).toLongLong(&ok);
    if (!ok || value < min || value > max)
        fail(QStringLiteral("valor inválido para --%1: %2 (de %3 a %4)")
                 .arg(option, parser.value(option))
                 .arg(min)
                 .arg(max),
             2);
    return value;
}

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Servidor de aplicação: atende chamadas remotas dos clientes."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Endereço IP em que escuta."), QStringLiteral("ADDRESS"),
         QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Porta TCP (0: uma porta livre qualquer)."), QStringLiteral("N"),
         QStringLiteral("7199")},
        {QStringLiteral("max-message"), QStringLiteral("Tamanho máximo de uma mensagem, em bytes."),
         QStringLiteral("BYTES"), QString::number(Wire::defaultMaxMessageSize)},
        {QStringLiteral("db-driver"), QStringLiteral("Banco de dados: sqlite ou postgres."), QStringLiteral("DRIVER"),
         QStringLiteral("sqlite")},
        {QStringLiteral("db-path"), QStringLiteral("Arquivo do banco SQLite."), QStringLiteral("PATH"),
         QStringLiteral("var/cot09900.db")},
        {QStringLiteral("db-host"), QStringLiteral("Servidor PostgreSQL."), QStringLiteral("HOST")},
        {QStringLiteral("db-port"), QStringLiteral("Porta do PostgreSQL."), QStringLiteral("N"),
         QStringLiteral("5432")},
        {QStringLiteral("db-name"), QStringLiteral("Nome do banco PostgreSQL."), QStringLiteral("NAME")},
        {QStringLiteral("db-user"), QStringLiteral("Usuário do PostgreSQL; a senha vem de PGPASSWORD ou PGPASSFILE."),
         QStringLiteral("USER")},
    });
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first()), 2);

    Options options;
    if (!options.server.address.setAddress(parser.value(QStringLiteral("listen"))))
        fail(QStringLiteral("endereço IP inválido para --listen: %1").arg(parser.value(QStringLiteral("listen"))), 2);
    options.server.port = quint16(number(parser, QStringLiteral("port"), 0, 65535));
    options.server.maxMessageSize =
        quint32(number(parser, QStringLiteral("max-message"), 64, std::numeric_limits<quint32>::max()));

    options.database.driver = parser.value(QStringLiteral("db-driver"));
    if (options.database.driver != QLatin1String("sqlite") && options.database.driver != QLatin1String("postgres"))
        fail(QStringLiteral("valor inválido para --db-driver: %1 (sqlite ou postgres)").arg(options.database.driver), 2);
    options.database.path = parser.value(QStringLiteral("db-path"));
    options.database.host = parser.value(QStringLiteral("db-host"));
    options.database.port = int(number(parser, QStringLiteral("db-port"), 1, 65535));
    options.database.name = parser.value(QStringLiteral("db-name"));
    options.database.user = parser.value(QStringLiteral("db-user"));
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));
    const Options options = parseOptions(app);

    AppServer server(options.server, [database = options.database](const QString &connectionName) {
        return CompanyDatabase::open(database, connectionName);
    });
    server.registerObject(QStringLiteral("Cot09900.rdmConsultaCHT"), makeRdmConsultaCHT);
    ShutdownSignals shutdown([] { QCoreApplication::quit(); });
    try {
        server.start();
    } catch (const Exception &error) {
        printError(error.Message());
        return 1;
    }
    std::printf("appserver listening on %s:%u\n", qPrintable(server.address().toString()), unsigned(server.port()));
    std::fflush(stdout);

    const int status = app.exec();
    server.stop();
    return status;
}
