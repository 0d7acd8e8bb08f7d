/*
 * Starts the application server from its command line and runs it until a signal asks it to stop.
 * Options are parsed and range-checked into one Options value, the descriptor limit is raised and
 * compared with the needs, and the database is tried once, all before the server listens. Bad
 * options end the process with status 2, and a database or server that cannot start with status 1.
 * After the event loop ends, stop() decides between a normal return and an immediate exit.
 */
#include "AppServer.h"
#include "CompanyConnection.h"
#include "CompanyDatabase.h"
#include "ShutdownSignals.h"
#include "WireTls.h"
#include "rdmConsultaCHT.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/resource.h>

namespace {

// Filled once by parseOptions() and constant in main() afterwards. The server, the database check
// and the start log all read from it, so they agree on the values.
struct Options
{
    AppServerSettings server;
    DatabaseSettings database;
    ServerDatabaseOptions databaseOptions;
    LogLevel logLevel = LogLevel::Info;
};

// Descriptors besides the clients': the listener, each worker's database
// connections, the libraries' own files and pipes.
constexpr int descriptorsPerWorker = 4;
constexpr int otherDescriptors = 64;

// Goes to stderr; standard output is left for the listening line that main() prints.
void printError(const QString &message)
{
    std::fprintf(stderr, "appserver: %s\n", qPrintable(message));
}

// std::exit() does not unwind the stack, so destructors of the callers' locals are skipped. It is
// called only while options and limits are checked, before an AppServer exists.
[[noreturn]] void fail(const QString &message, int status)
{
    printError(message);
    std::exit(status);
}

// Both bounds are inclusive. Empty text, trailing letters or a value too large for 64 bits leave
// ok false and end the program like a value out of range. Callers rely on the bounds when they
// cast the result to a narrower type.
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

// An empty default makes parser.value() return an empty string when the option is not given;
// tlsOption() takes that as a file not named. Options built here take a value, while
// allow-plaintext is a bare flag and is therefore built directly in addOptions().
QCommandLineOption option(const char *name, const QString &description, const char *valueName,
                          const QString &defaultValue = {})
{
    return {QString::fromLatin1(name), description, QString::fromLatin1(valueName), defaultValue};
}

// The description brings its own full stop: "Porta TCP." with "7199" becomes "Porta TCP. Padrão:
// 7199."
QString withDefault(const QString &description, const QString &value)
{
    return QStringLiteral("%1 Padrão: %2.").arg(description, value);
}

void addOptions(QCommandLineParser &parser)
{
    // Default-constructed settings supply the defaults, so the help shows what the server would
    // use. These defaults are parsed back through number() like typed values, so one outside the
    // range in parseOptions() would stop the program even when the option is not given.
    const AppServerSettings server;
    const ServerDatabaseOptions database;
    // Computed on this machine and offered as the option's default, so parseOptions() always
    // stores an explicit worker count.
    const QString defaultWorkers = QString::number(server.workerCount());
    parser.setApplicationDescription(QStringLiteral("Servidor de aplicação: atende chamadas remotas dos clientes."));
    parser.addHelpOption();
    parser.addOptions({
        option("listen", withDefault(QStringLiteral("Endereço IP em que escuta."), QStringLiteral("127.0.0.1")),
               "ADDRESS", QStringLiteral("127.0.0.1")),
        option("port", withDefault(QStringLiteral("Porta TCP (0: uma porta livre qualquer)."), QStringLiteral("7199")),
               "N", QStringLiteral("7199")),
        option("max-message",
               withDefault(QStringLiteral("Tamanho máximo de uma mensagem, recebida ou enviada, em bytes."),
                           QString::number(Wire::defaultMaxMessageSize)),
               "BYTES", QString::number(Wire::defaultMaxMessageSize)),
        option("max-result",
               withDefault(QStringLiteral("Tamanho máximo de um resultado enviado em partes, somadas todas, em bytes."),
                           QString::number(Wire::defaultMaxResultSize)),
               "BYTES", QString::number(Wire::defaultMaxResultSize)),
        option("max-connections",
               withDefault(QStringLiteral("Conexões de clientes abertas ao mesmo tempo; a seguinte recebe uma recusa."),
                           QString::number(server.maxConnections)),
               "N", QString::number(server.maxConnections)),
        option("workers",
               withDefault(QStringLiteral("Threads que atendem as conexões, cada uma várias."),
                           QStringLiteral("2 por processador, aqui %1").arg(defaultWorkers)),
               "N", defaultWorkers),
        option("idle-timeout-ms",
               withDefault(QStringLiteral("Fecha a conexão de um cliente que não faz chamada por esse tempo "
                                          "(0: nunca)."),
                           QString::number(server.idleTimeoutMs)),
               "MS", QString::number(server.idleTimeoutMs)),
        option("write-timeout-ms",
               withDefault(QStringLiteral("Fecha a conexão de um cliente que não lê nada da resposta por esse tempo "
                                          "(0: nunca)."),
                           QString::number(server.writeTimeoutMs)),
               "MS", QString::number(server.writeTimeoutMs)),
        option("statement-timeout-ms",
               withDefault(QStringLiteral("Cancela a consulta ao banco que não termina nesse tempo (0: nunca)."),
                           QString::number(database.statementTimeoutMs)),
               "MS", QString::number(database.statementTimeoutMs)),
        option("parallel-reads",
               withDefault(QStringLiteral("Conexões ao banco com que uma chamada lê um resultado grande ao mesmo "
                                          "tempo (1: uma só)."),
                           QStringLiteral("os processadores, até 4, aqui %1").arg(database.parallelReads.degree)),
               "N", QString::number(database.parallelReads.degree)),
        option("shutdown-grace-ms",
               withDefault(QStringLiteral("Ao parar, tempo para as respostas em andamento terminarem; depois as "
                                          "consultas são canceladas."),
                           QString::number(server.shutdownGraceMs)),
               "MS", QString::number(server.shutdownGraceMs)),
        option("log-level",
               withDefault(QStringLiteral("O que vai para stderr: error, warning, info (uma linha por chamada) ou "
                                          "debug (também os argumentos)."),
                           QStringLiteral("info")),
               "LEVEL", QStringLiteral("info")),
        option("db-driver", withDefault(QStringLiteral("Banco de dados: sqlite ou postgres."), QStringLiteral("sqlite")),
               "DRIVER", QStringLiteral("sqlite")),
        option("db-path", withDefault(QStringLiteral("Arquivo do banco SQLite, que deve existir."),
                                      QStringLiteral("var/cot09900.db")),
               "PATH", QStringLiteral("var/cot09900.db")),
        option("db-host", QStringLiteral("Servidor PostgreSQL."), "HOST"),
        option("db-port", withDefault(QStringLiteral("Porta do PostgreSQL."), QStringLiteral("5432")), "N",
               QStringLiteral("5432")),
        option("db-name", QStringLiteral("Nome do banco PostgreSQL."), "NAME"),
        option("db-user", QStringLiteral("Usuário do PostgreSQL; a senha vem de PGPASSWORD ou PGPASSFILE."), "USER"),
        option("tls-certificate",
               QStringLiteral("Certificado do servidor (PEM). Com --tls-key e --tls-ca, o servidor só fala TLS 1.2 ou "
                              "posterior e só atende clientes com certificado emitido pela CA da empresa."),
               "FILE"),
        option("tls-key", QStringLiteral("Chave privada do certificado do servidor (PEM)."), "FILE"),
        option("tls-key-passphrase-file",
               QStringLiteral("Arquivo cuja primeira linha é a senha da chave privada, quando ela é cifrada."), "FILE"),
        option("tls-ca", QStringLiteral("Certificado da CA da empresa (PEM), a única em que o servidor confia para "
                                        "os certificados dos clientes."),
               "FILE"),
        option("tls-handshake-timeout-ms",
               withDefault(QStringLiteral("Com TLS, fecha a conexão de um cliente que não conclui a negociação TLS "
                                          "nesse tempo desde que conectou."),
                           QString::number(server.tlsHandshakeTimeoutMs)),
               "MS", QString::number(server.tlsHandshakeTimeoutMs)),
        {QStringLiteral("allow-plaintext"),
         QStringLiteral("Permite escutar sem TLS num endereço que não é de loopback (qualquer um na rede leria e "
                        "usaria o servidor).")},
    });
}

// TLS is on when its files are given; off, only loopback is listened on
// unless the operator says otherwise.
std::optional<QSslConfiguration> tlsOption(const QCommandLineParser &parser, const QHostAddress &address)
{
    // Filled by position with four strings: reordering the members of Wire::TlsFiles would still
    // compile here and mix up the files.
    const Wire::TlsFiles files{parser.value(QStringLiteral("tls-certificate")), parser.value(QStringLiteral("tls-key")),
                               parser.value(QStringLiteral("tls-ca")),
                               parser.value(QStringLiteral("tls-key-passphrase-file"))};
    if (files.isEmpty()) {
        // Refused before anything listens. The flag matters only on this path: with TLS files
        // given it is not looked at.
        if (!address.isLoopback() && !parser.isSet(QStringLiteral("allow-plaintext")))
            fail(QStringLiteral("--listen %1 não é um endereço de loopback e o TLS não está configurado: qualquer um "
                                "na rede leria e usaria o servidor. Use --tls-certificate, --tls-key e --tls-ca, ou "
                                "--allow-plaintext.")
                     .arg(address.toString()),
                 2);
        return std::nullopt;
    }
    // A partial set is an error rather than a fall back to plain connections. The passphrase file
    // is not required, since the key may be unencrypted.
    if (files.certificate.isEmpty() || files.privateKey.isEmpty() || files.caCertificates.isEmpty())
        fail(QStringLiteral("o TLS precisa de --tls-certificate, --tls-key e --tls-ca juntos."), 2);
    try {
        return Wire::tlsConfiguration(files);
    } catch (const Exception &error) {
        // fail() does not return, so this branch needs no value. Files that cannot be used are
        // reported as a usage error, with status 2.
        fail(error.Message(), 2);
    }
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    addOptions(parser);
    // Handles --help and unknown options itself and exits for them, so the code below sees only
    // known options. They must have been added before this call.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first()), 2);

    // The timeouts are stored as int milliseconds, so the largest accepted is 2147483647, a little
    // under 25 days.
    constexpr qint64 maxMs = std::numeric_limits<int>::max();
    Options options;
    // Takes a literal IP address, not a host name. It is parsed before tlsOption(), which needs it
    // to tell loopback from the network.
    if (!options.server.address.setAddress(parser.value(QStringLiteral("listen"))))
        fail(QStringLiteral("endereço IP inválido para --listen: %1").arg(parser.value(QStringLiteral("listen"))), 2);
    // The bound keeps the cast exact: 65536 would otherwise become 0, which asks for any free
    // port.
    options.server.port = quint16(number(parser, QStringLiteral("port"), 0, 65535));
    options.server.tls = tlsOption(parser, options.server.address);
    // The upper bound is the largest quint32, 4294967295, so the cast loses nothing. The result
    // limit below is 64-bit and needs no cast.
    options.server.maxMessageSize =
        quint32(number(parser, QStringLiteral("max-message"), 64, std::numeric_limits<quint32>::max()));
    options.server.maxResultSize = number(parser, QStringLiteral("max-result"), 64, std::numeric_limits<qint64>::max());
    options.server.maxConnections = int(number(parser, QStringLiteral("max-connections"), 1, 1'000'000));
    options.server.workers = int(number(parser, QStringLiteral("workers"), 1, 1024));
    options.server.idleTimeoutMs = int(number(parser, QStringLiteral("idle-timeout-ms"), 0, maxMs));
    options.server.writeTimeoutMs = int(number(parser, QStringLiteral("write-timeout-ms"), 0, maxMs));
    options.server.shutdownGraceMs = int(number(parser, QStringLiteral("shutdown-grace-ms"), 0, maxMs));
    // Starts at 1, unlike the idle and write timeouts, where 0 means never: here 0 would make the
    // timer fire at once and refuse clients before their handshake could end.
    options.server.tlsHandshakeTimeoutMs = int(number(parser, QStringLiteral("tls-handshake-timeout-ms"), 1, maxMs));
    options.databaseOptions.statementTimeoutMs = int(number(parser, QStringLiteral("statement-timeout-ms"), 0, maxMs));
    options.databaseOptions.parallelReads.degree = int(number(parser, QStringLiteral("parallel-reads"), 1, 64));
    // Raises the idle count to the parallel degree when it is lower: 2 with degree 4 becomes 4,
    // while 8 stays 8. It has to follow the line that parses the degree.
    options.server.idleDatabases = std::max(options.server.idleDatabases, options.databaseOptions.parallelReads.degree);
    const std::optional<LogLevel> level = ServerLog::parseLevel(parser.value(QStringLiteral("log-level")));
    if (!level)
        fail(QStringLiteral("valor inválido para --log-level: %1 (error, warning, info ou debug)")
                 .arg(parser.value(QStringLiteral("log-level"))),
             2);
    options.logLevel = *level;

    options.database.driver = parser.value(QStringLiteral("db-driver"));
    // The match is exact and case-sensitive, so "SQLite" is refused. databaseName() relies on this
    // check when it treats whatever is not sqlite as postgres.
    if (options.database.driver != QLatin1String("sqlite") && options.database.driver != QLatin1String("postgres"))
        fail(QStringLiteral("valor inválido para --db-driver: %1 (sqlite ou postgres)").arg(options.database.driver), 2);
    // The settings of both drivers are read whichever was chosen, so an invalid --db-port ends the
    // program even with sqlite. Whether the path or server can be used shows only when main()
    // opens the database.
    options.database.path = parser.value(QStringLiteral("db-path"));
    options.database.host = parser.value(QStringLiteral("db-host"));
    options.database.port = int(number(parser, QStringLiteral("db-port"), 1, 65535));
    options.database.name = parser.value(QStringLiteral("db-name"));
    options.database.user = parser.value(QStringLiteral("db-user"));
    return options;
}

// Every client holds a descriptor: the process's soft limit goes up to its
// hard one, and a cap the hard one cannot hold is refused now rather than
// met as failing accepts later.
void reserveDescriptors(const AppServerSettings &settings)
{
    rlimit limit = {};
    // Without a limit to compare with, the check is skipped and startup goes on.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // A process may raise its soft limit up to the hard one without privileges; going beyond that
    // is not attempted.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // For 1000 connections and 8 workers: 1000 + 8 * 4 + 64 = 1096, refused under a hard limit of
    // 1024 and accepted under 4096. The operands are converted first, so the sum is done in rlim_t
    // rather than int.
    const rlim_t needed = rlim_t(settings.maxConnections) + rlim_t(settings.workerCount()) * descriptorsPerWorker
                          + otherDescriptors;
    // An unlimited hard limit is tested by name, as RLIM_INFINITY is a marker and not a count.
    if (limit.rlim_max != RLIM_INFINITY && needed > limit.rlim_max)
        fail(QStringLiteral("--max-connections %1 com %2 workers precisa de %3 descritores de arquivo, mas o limite do "
                            "processo é %4 (ulimit -n).")
                 .arg(settings.maxConnections)
                 .arg(settings.workerCount())
                 .arg(quint64(needed))
                 .arg(quint64(limit.rlim_max)),
             2);
}

// Gives the log a short name, such as postgres:app@dbhost:5432/sales. It is built from the path,
// or from user, host, port and name, and carries no password.
QString databaseName(const DatabaseSettings &database)
{
    if (database.driver == QLatin1String("sqlite"))
        return QStringLiteral("sqlite:%1").arg(database.path);
    return QStringLiteral("postgres:%1@%2:%3/%4").arg(database.user, database.host).arg(database.port).arg(database.name);
}

// Call it after start(): address and port come from the server and not from the options, since
// with --port 0 the number is known only once it listens.
void logStart(const AppServer &server, const Options &options)
{
    const AppServerSettings &s = server.settings();
    // Each arg() call fills the lowest marker left, so the values must keep the order of the text.
    // The last three go in with one call, so a database path that contains something like %13 is
    // not itself filled in.
    server.log().write(LogLevel::Info, "started",
                       QStringLiteral("listen=%1:%2 workers=%3 max-connections=%4 idle-timeout-ms=%5 "
                                      "write-timeout-ms=%6 statement-timeout-ms=%7 shutdown-grace-ms=%8 "
                                      "max-message=%9 max-result=%10 parallel-reads=%11 database=%12 log-level=%13 tls=%14")
                           .arg(server.address().toString())
                           .arg(server.port())
                           .arg(s.workerCount())
                           .arg(s.maxConnections)
                           .arg(s.idleTimeoutMs)
                           .arg(s.writeTimeoutMs)
                           .arg(options.databaseOptions.statementTimeoutMs)
                           .arg(s.shutdownGraceMs)
                           .arg(s.maxMessageSize)
                           .arg(s.maxResultSize)
                           .arg(options.databaseOptions.parallelReads.degree)
                           .arg(ServerLog::value(databaseName(options.database)), ServerLog::levelName(options.logLevel),
                                s.tls ? QStringLiteral("client-certificates") : QStringLiteral("off")));
}

} // namespace

int main(int argc, char **argv)
{
    CompanyConnection::configureProcess();
    // Nothing here shares GLib's main loop, and Qt's own event dispatcher
    // costs less per turn: a small call is a few turns of a worker's loop.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The main thread's event dispatcher is chosen when this object is made, so QT_NO_GLIB has to
    // be set above. A value the operator has set, even an empty one, is left as it is.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));
    const Options options = parseOptions(app);
    // Done before the database and the listener are opened, so a connection cap that cannot be
    // held stops the program before it takes anything.
    reserveDescriptors(options.server);

    // The database is checked once before anyone is served: a missing file
    // or table is a clear error now, not at every client's first call.
    try {
        // The connection is a temporary: it lives through the check and is closed at the end of
        // this statement, so it is not held while the server runs.
        rdmConsultaCHT::checkDatabase(*CompanyConnection::open(options.database, options.databaseOptions));
    } catch (const Exception &error) {
        printError(QStringLiteral("o banco de dados não pode ser usado: %1").arg(error.Message()));
        return 1;
    }

    // The opener captures copies of the database settings, so it does not depend on main()'s
    // locals. Connections opened through it use the same settings as the check above.
    AppServer server(
        options.server,
        [database = options.database, databaseOptions = options.databaseOptions]()
            -> std::unique_ptr<DatabaseConnection> { return CompanyConnection::open(database, databaseOptions); },
        options.logLevel);
    // Registered before start(), so the name is known when the first client calls.
    server.registerObject(QStringLiteral("Cot09900.rdmConsultaCHT"), makeRdmConsultaCHT);
    // Installed before start(): a signal that arrives during startup waits in the pipe until
    // exec() runs the loop, where quit() takes effect. Called before the loop runs, quit() would
    // do nothing.
    ShutdownSignals shutdown([] { QCoreApplication::quit(); });
    try {
        server.start();
    } catch (const Exception &error) {
        printError(error.Message());
        return 1;
    }
    logStart(server, options);
    // Flushed right after, because standard output is fully buffered when it is a pipe or a file:
    // a program that waits for this line to learn the port would not see it while the server runs.
    std::printf("appserver listening on %s:%u\n", qPrintable(server.address().toString()), unsigned(server.port()));
    std::fflush(stdout);

    // Returns once quit() is called, and its status becomes the program's when stop() succeeds.
    const int status = app.exec();
    if (!server.stop()) {
        // A worker thread still running cannot be destroyed: leave at once.
        server.log().write(LogLevel::Error, "stopped", QStringLiteral("clean=false"));
        // Skips destructors and exit handlers, the server's included, which is why the log line is
        // written first.
        std::_Exit(1);
    }
    server.log().write(LogLevel::Info, "stopped", QStringLiteral("clean=true"));
    return status;
}
