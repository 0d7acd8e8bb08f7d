/*
 * Runs the server as a separate program and checks what only a real process shows: its command
 * line, start-up errors, log and end on a signal. The fixture makes an SQLite file holding just
 * the schema; a test starts AppServerProcess on it, points the TNetConnection at the address and
 * port it reports, and calls through OleFunction as a client screen does. Log tests end the
 * program before reading its standard error, so the text is complete.
 */
#include "AppServerProcess.h"
#include "CompanyDatabase.h"
#include "NetConnection.h"
#include "SocketErrors.h"
#include "WireError.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The real program on an ephemeral port over an SQLite file with the schema.
class AppServerProgram : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(directory.isValid());
        databasePath = directory.filePath(QStringLiteral("cot.db"));
        {
            // The inner block destroys the handle before removeDatabase, as Qt requires that a
            // connection be no longer in use when it is removed. The file is thus released before
            // the program opens it.
            QSqlDatabase database = CompanyDatabase::open({QStringLiteral("sqlite"), databasePath, {}, 0, {}, {}},
                                                          QStringLiteral("schema"), CompanyDatabase::Access::Create);
            CompanyDatabase::createSchema(database);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    }

    QStringList arguments() const
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide; tests
        // append their extra options to this list.
        return {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db-path"), databasePath};
    }

    void connectTo(const AppServerProcess &server, const QString &serverName)
    {
        // Only sets where to go; the link opens at connection.AppServer(), which is where a
        // refusal raises.
        connection.SetServerName(serverName);
        connection.SetHost(server.address());
        connection.SetPort(server.port());
    }

    // Declared first and so destroyed last: the connection goes before the directory, with the
    // database in it, is deleted.
    QTemporaryDir directory;
    QString databasePath;
    TNetConnection connection{nullptr};
};

TEST_F(AppServerProgram, AnswersGetConsultaChtAndStopsCleanlyOnSigterm)
{
    AppServerProcess server(arguments());
    EXPECT_EQ(server.address(), QStringLiteral("127.0.0.1"));
    EXPECT_GT(server.port(), 0);
    connectTo(server, QStringLiteral("Cot09900.rdmConsultaCHT"));

    AnsiString clientes("T"), funcionarios("T"), situacao("_P_");
    // TDateTime counts days, with 45292.0 as 2024-01-01 and 45322.0 as 2024-01-31, both at
    // midnight.
    TDateTime inicial(45292.0), final(45322.0);
    const Variant packet = OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                                       {Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                                        Variant::ByRef(inicial), Variant::ByRef(final)});
    // The tables are empty, yet a result of no rows is still a packet of bytes, not an empty
    // value.
    EXPECT_EQ(packet.VarType(), varArrayOfByte);
    EXPECT_FALSE(packet.toByteArray().isEmpty());
    EXPECT_EQ(situacao, AnsiString("_P_"));
    EXPECT_EQ(final.Val, 45322.0);

    connection.Close();
    EXPECT_TRUE(server.terminate()) << server.standardError().toStdString();
}

// One line to start with the limits in force, one per call with what the
// operator needs and none of the call's argument values.
TEST_F(AppServerProgram, LogsTheLimitsAtStartAndOneLinePerCallWithoutArgumentValues)
{
    AppServerProcess server(arguments() << "--max-connections" << "7");
    connectTo(server, QStringLiteral("Cot09900.rdmConsultaCHT"));
    AnsiString clientes("'C-SECRETO'"), funcionarios("T"), situacao("_A_");
    TDateTime inicial(45292.0), final(45322.0);
    OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                {Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                 Variant::ByRef(inicial), Variant::ByRef(final)});
    // The second call asks for a start of 45400, after the end of 45322, so the server refuses it
    // and the log gets an error line beside the ok one.
    AnsiString reversed("T");
    TDateTime later(45400.0);
    EXPECT_THROW(OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                             {Variant::ByRef(reversed), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                              Variant::ByRef(later), Variant::ByRef(final)}),
                 ERemoteException);
    connection.Close();
    ASSERT_TRUE(server.terminate());

    const QString log = server.standardError();
    // MultilineOption lets ^ and $ match at each line of the log. Just the 7 comes from the
    // options given here; the other fixed limits are the program's defaults, while the port,
    // worker count and database are left open.
    const QRegularExpression started(QStringLiteral(
        "^\\S+Z info started listen=127\\.0\\.0\\.1:\\d+ workers=\\d+ max-connections=7 idle-timeout-ms=600000 "
        "write-timeout-ms=60000 statement-timeout-ms=60000 shutdown-grace-ms=5000 max-message=268435456 "
        "database=\\S+ log-level=info tls=off$"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(started.match(log).hasMatch()) << log.toStdString();
    const QRegularExpression call(QStringLiteral(
        "^\\S+Z info call peer=127\\.0\\.0\\.1:\\d+ object=Cot09900\\.rdmConsultaCHT method=GetConsultaCHT "
        "rows=0 bytes=\\d+ ms=\\d+\\.\\d\\d outcome=ok$"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(call.match(log).hasMatch()) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("method=GetConsultaCHT rows=- ")) && log.contains("outcome=error class=Exception"))
        << log.toStdString();
    for (const char *value : {"C-SECRETO", "_A_", "45292", "45400", "anterior"})
        EXPECT_FALSE(log.contains(QLatin1String(value))) << value << " in " << log.toStdString();
}

// At debug level every argument is shown in its own form; a date once made
// the call itself fail, as if only strings could be shown.
TEST_F(AppServerProgram, DebugLogShowsEveryArgumentAndTheCallIsServed)
{
    AppServerProcess server(arguments() << "--log-level" << "debug");
    connectTo(server, QStringLiteral("Cot09900.rdmConsultaCHT"));
    AnsiString clientes("T"), funcionarios("T"), situacao("_P_");
    // The half day in 45322.5 is noon, which the expected log text shows as 12:00:00.
    TDateTime inicial(45292.0), final(45322.5);
    const Variant packet = OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                                       {Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                                        Variant::ByRef(inicial), Variant::ByRef(final)});
    EXPECT_EQ(packet.VarType(), varArrayOfByte);
    connection.Close();
    ASSERT_TRUE(server.terminate());
    const QString log = server.standardError();
    EXPECT_TRUE(log.contains(QStringLiteral("args=\"[T, T, _P_, 2024-01-01T00:00:00, 2024-01-31T12:00:00]\"")))
        << log.toStdString();
}

TEST_F(AppServerProgram, HelpListsEveryLimitWithItsDefault)
{
    QProcess help;
    help.start(AppServerProcess::executable(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10'000));
    // simplified() turns line breaks and runs of spaces into single spaces, so the texts match
    // however the help is wrapped. The full stop in "Padrão: 60000." matters: without it, 600000
    // would match too.
    const QString text = QString::fromUtf8(help.readAllStandardOutput()).simplified();
    for (const char *limit : {"--max-message <BYTES> Tamanho máximo de uma mensagem, recebida ou enviada, em bytes. "
                              "Padrão: 268435456.",
                              "--max-connections <N> Conexões de clientes abertas ao mesmo tempo; a seguinte recebe uma "
                              "recusa. Padrão: 500.",
                              "--workers <N>", "--idle-timeout-ms <MS>", "Padrão: 600000.", "--write-timeout-ms <MS>",
                              "Padrão: 60000.", "--statement-timeout-ms <MS>", "--shutdown-grace-ms <MS>",
                              "Padrão: 5000.", "--log-level <LEVEL>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(limit))) << limit << "\n" << text.toStdString();
}

// Only cot-demodata makes a database: a missing file stops the start.
TEST_F(AppServerProgram, MissingDatabaseFileIsAClearErrorAtStartAndIsNotCreated)
{
    const QString missing = directory.filePath(QStringLiteral("renamed.db"));
    try {
        AppServerProcess server({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db-path"), missing});
        FAIL() << "started without its database";
    } catch (const std::runtime_error &error) {
        EXPECT_NE(std::string(error.what()).find("O arquivo do banco de dados SQLite não existe: " + missing.toStdString()),
                  std::string::npos) << error.what();
    }
    // SQLite by default creates a missing file on opening it, so the error message alone would not
    // prove that no empty database was left behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(AppServerProgram, UnknownObjectIsRefusedAtConnect)
{
    AppServerProcess server(arguments());
    connectTo(server, QStringLiteral("Cot09900.rdmOutro"));
    try {
        // No method is called: fetching the server object is enough for the name to be checked.
        connection.AppServer();
        FAIL() << "connected to an unknown object";
    } catch (const ERemoteException &error) {
        EXPECT_EQ(error.Message().toStdString(), "Objeto remoto desconhecido: Cot09900.rdmOutro.");
    }
}

TEST_F(AppServerProgram, RefusesABadOption)
{
    // Port numbers have 16 bits and end at 65535, so 70000 is out of range; the constructor raises
    // when the program does not start.
    EXPECT_THROW(AppServerProcess({QStringLiteral("--port"), QStringLiteral("70000")}), std::runtime_error);
}

} // namespace
