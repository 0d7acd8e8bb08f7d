/*
 * Checks whom a TLS appserver admits, what a refused client reads and with which options the
 * program starts or declines to. The fixture keeps one server and one database for a whole suite,
 * and its helpers open a new client-library connection for each call. Where the exact frames or
 * the closing of the link matter, tests speak the wire format through WireTestClient instead. The
 * server's log gathers in one string across tests, so a test that counts log lines has to empty it
 * first. The handshake time-out runs against a server inside the test process, where it can be set
 * short.
 */
#include "AppServerProcess.h"
#include "CompanyTestDatabase.h"
#include "DataPacketReader.h"
#include "NetConnection.h"
#include "SocketErrors.h"
#include "TestCertificates.h"
#include "TestServer.h"
#include "WireTestClient.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

// The real program with TLS and client certificates, on SQLite: each kind of
// client that must not get in is refused with a clear message while a good
// client is served by the same server.
namespace {

using Kind = CompanyTestDatabase::Kind;

// Each side of the answer is tested: six rows for the small case, this many for the one that has
// to be split.
constexpr int largeRows = 4000; // about 1 MB: an answer in parts
constexpr int timeoutMs = 5'000;

// Gives all three options together, since the server refuses a certificate option that comes
// without the other two.
QStringList tlsArguments(const Wire::TlsFiles &files)
{
    return {QStringLiteral("--tls-certificate"), files.certificate, QStringLiteral("--tls-key"), files.privateKey,
            QStringLiteral("--tls-ca"), files.caCertificates};
}

// Googletest makes a new fixture object for each test, so whatever outlives one test is static
// here: the database, the server and the log read so far.
class TlsServer : public testing::Test
{
protected:
    // The large rows go in before the server starts. The log level is debug because tests look for
    // get-object, call and refusal lines in the log.
    static void SetUpTestSuite()
    {
        database = new CompanyTestDatabase(Kind::SQLite);
        database->addLargeChts(largeRows, 200);
        server = new AppServerProcess(database->serverArguments() << tlsArguments(TestCertificates::shared().server())
                                                                  << QStringLiteral("--log-level")
                                                                  << QStringLiteral("debug"));
    }
    static void TearDownTestSuite()
    {
        server->waitForOutput(300);
        // The server goes before the database it was started on.
        delete server;
        delete database;
    }

    // The rows of GetConsultaCHT over a new connection: every situation of
    // the day range. Without `tls` the connection has no TLS setting of its
    // own and follows the process-wide default.
    static int rows(const std::optional<std::optional<QSslConfiguration>> &tls, QDate from, QDate to)
    {
        // A new connection for each call makes every call go through admission again, so no result
        // rests on an earlier handshake.
        TNetConnection connection(nullptr);
        connection.SetServerName(QStringLiteral("Cot09900.rdmConsultaCHT"));
        connection.SetHost(server->address());
        connection.SetPort(server->port());
        connection.SetConnectTimeout(timeoutMs);
        connection.SetCallTimeout(timeoutMs);
        // There are three cases. An empty outer optional leaves the connection without a setting;
        // an outer one holding an empty inner one sets plain text explicitly; a configuration
        // inside both sets TLS. A caller passing std::optional<QSslConfiguration>() therefore gets
        // plain text even while a default TLS is set, whereas std::nullopt gets the default.
        if (tls)
            connection.SetTls(*tls);
        // The arguments go by reference, so each needs a variable that lives until the call
        // returns. The situation code names all four statuses, so only the day range limits the
        // rows.
        AnsiString clientes("T"), funcionarios("T"), situacao("_P_A_R_N_");
        TDateTime inicial = TDateTime::fromDate(from), final = TDateTime::fromDate(to);
        const Variant packet =
            OleFunction(connection.AppServer(), QStringLiteral("GetConsultaCHT"),
                        {Variant::ByRef(clientes), Variant::ByRef(funcionarios), Variant::ByRef(situacao),
                         Variant::ByRef(inicial), Variant::ByRef(final)});
        return Wire::DataPacket::Reader(packet.toByteArray()).rowCount();
    }

    // The small database's six CHTs, of every status, from a good client.
    static int goodRows()
    {
        // The certificate is the good client's, and the days are those refusalOf also asks for, so
        // the two differ in the TLS setting alone.
        return rows(TestCertificates::shared().clientConfiguration(TestCertificates::shared().client()),
                    QDate(2024, 3, 11), QDate(2024, 3, 14));
    }

    // What the user of a refused client reads.
    static std::string refusalOf(const std::optional<std::optional<QSslConfiguration>> &tls)
    {
        try {
            // The row count is dropped: only whether the call throws matters here.
            rows(tls, QDate(2024, 3, 11), QDate(2024, 3, 14));
        } catch (const Exception &error) {
            return error.Message().toStdString();
        }
        // Not part of any refusal text, so a client let in by mistake fails the caller's search
        // and shows up readably in its output.
        return "(served)";
    }

    // The server's log so far, read until `line` matches, for `waitMs` at most.
    static QString logUntil(const QRegularExpression &line, int waitMs = timeoutMs)
    {
        const QDeadlineTimer deadline(waitMs);
        // The text gathered by earlier calls is tested first, so a line that is already there ends
        // the wait at once. To wait for a new occurrence, clear the log beforehand. On time-out
        // the text is returned as it is, and the caller's own check has to fail.
        while (!line.match(log).hasMatch() && !deadline.hasExpired()) {
            server->waitForOutput(20);
            log += server->standardError();
        }
        return log;
    }

    // RefusedClient inherits these same variables. Its suite runs the set-up again and fills them
    // with a server and database of its own.
    static inline CompanyTestDatabase *database = nullptr;
    static inline AppServerProcess *server = nullptr;
    static inline QString log;
};

TEST_F(TlsServer, GoodClientGetsItsRowsSmallAndInParts)
{
    EXPECT_EQ(goodRows(), 6);
    EXPECT_EQ(rows(TestCertificates::shared().clientConfiguration(TestCertificates::shared().client()),
                   QDate(2024, 4, 1), QDate(2024, 4, 1)),
              largeRows);
    // The space after the number keeps rows=4000 from matching a longer number. The wait is needed
    // because the log arrives through another process's output, possibly after the answer.
    EXPECT_TRUE(logUntil(QRegularExpression(QStringLiteral("rows=%1 ").arg(largeRows))).contains("tls=client-certificates"));
}

struct Refused
{
    const char *name;
    // A function rather than a value, so the certificates are asked for when the test runs and not
    // while the tests are being registered.
    std::optional<QSslConfiguration> (*tls)();
    // Looked for as a part of the message the client gets, so text around it is allowed.
    const char *message;
};

// Googletest calls this to show the parameter; without it the row would be printed as raw bytes.
void PrintTo(const Refused &row, std::ostream *out)
{
    *out << row.name;
}

class RefusedClient : public TlsServer, public testing::WithParamInterface<Refused>
{
};

TEST_P(RefusedClient, IsToldWhyAndTheGoodClientIsStillServed)
{
    // The function's result becomes the inner optional, so even the empty one of PlainProtocol is
    // an explicit choice of plain text and not a fallback to the default.
    const std::string message = refusalOf(GetParam().tls());
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
    EXPECT_EQ(goodRows(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Tls, RefusedClient,
    testing::Values(
        Refused{"NoCertificate",
                [] { return std::optional(TestCertificates::shared().clientWithoutCertificate()); },
                "O servidor de aplicação recusou o certificado deste cliente: nenhum certificado foi apresentado."},
        Refused{"AnotherCa",
                [] {
                    return std::optional(
                        TestCertificates::clientConfiguration(TestCertificates::shared().otherCaClient()));
                },
                "O servidor de aplicação recusou o certificado deste cliente: ele não foi emitido pela CA da empresa."},
        Refused{"Expired",
                [] {
                    return std::optional(
                        TestCertificates::clientConfiguration(TestCertificates::shared().expiredClient()));
                },
                "O servidor de aplicação recusou o certificado deste cliente: ele expirou."},
        Refused{"ServerCertificateAsClient",
                [] {
                    // The server's own certificate is presented by a client. The refusal expected
                    // is about what the certificate is for, not about who issued it.
                    return std::optional(TestCertificates::clientConfiguration(TestCertificates::shared().server()));
                },
                "O servidor de aplicação recusou o certificado deste cliente: ele não é um certificado de cliente."},
        Refused{"PlainProtocol", [] { return std::optional<QSslConfiguration>(); },
                "O servidor de aplicação exige uma conexão segura (TLS) com o certificado do cliente; configure-o e "
                "conecte novamente."}),
    [](const testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

// What the host sets: a connection without its own setting follows the
// process-wide default; one of its own keeps it.
TEST_F(TlsServer, ConnectionsFollowTheDefaultTlsUnlessTheyHaveTheirOwn)
{
    // This default holds for the whole process, so it is taken back below, before the checks, and
    // later connections do not inherit it.
    TSocketConnection::SetDefaultTls(TestCertificates::clientConfiguration(TestCertificates::shared().client()));
    const QDate day(2024, 3, 11);
    // Three days after the 11th is the 14th, the range of goodRows, hence the six rows expected.
    const int withDefault = rows(std::nullopt, day, day.addDays(3));
    const std::string plainOfItsOwn = refusalOf(std::optional<QSslConfiguration>());
    TSocketConnection::SetDefaultTls(std::nullopt);
    EXPECT_EQ(withDefault, 6);
    EXPECT_NE(plainOfItsOwn.find("exige uma conexão segura (TLS)"), std::string::npos) << plainOfItsOwn;
    // With the default gone, the same kind of connection that was served above now goes out in
    // plain text and is refused.
    EXPECT_NE(refusalOf(std::nullopt).find("exige uma conexão segura (TLS)"), std::string::npos);
}

// Whatever a refused client sends, no object is made for it and no call is
// served: the only get-object the log shows is the good client's.
TEST_F(TlsServer, RefusedClientsReachNoObject)
{
    // The pattern can never match, so this reads for the full 200 ms and gathers late lines of
    // earlier tests, which would otherwise be counted below.
    logUntil(QRegularExpression(QStringLiteral("(?!)")), 200); // what earlier tests left
    log.clear();
    refusalOf(TestCertificates::clientConfiguration(TestCertificates::shared().otherCaClient()));
    refusalOf(std::optional<QSslConfiguration>());
    EXPECT_EQ(goodRows(), 6);
    // The good client comes last, so once its call line is there the log covers the refused
    // clients too.
    const QString seen = logUntil(QRegularExpression(QStringLiteral("call .*rows=6 ")));
    EXPECT_EQ(seen.count(QStringLiteral(" get-object ")), 1) << seen.toStdString();
    EXPECT_EQ(seen.count(QStringLiteral(" call ")), 1) << seen.toStdString();
    // These two lines show that both refusals did reach the log, so the counts of one above were
    // not taken from a log that missed them.
    EXPECT_TRUE(seen.contains(QStringLiteral("tls-certificate-refused"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("tls-plaintext"))) << seen.toStdString();
}

// Bytes that are not TLS at all get a plain refusal and the link is closed
// at once, not at the handshake's time-out.
TEST_F(TlsServer, PlainTextIsRefusedAndClosedPromptly)
{
    WireTestClient plain(quint16(server->port()));
    // One deadline spans the answer and the closing together. The waits below allow two seconds
    // each, so without it they could add up to almost four.
    const QDeadlineTimer promptly(2'000);
    plain.send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    const Wire::Message answer = plain.receive(2'000);
    const auto *error = std::get_if<Wire::ErrorReply>(&answer);
    // An assertion that stops the test, because the next lines read through the pointer.
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->closing);
    EXPECT_TRUE(error->message.contains(QStringLiteral("exige uma conexão segura (TLS)")));
    EXPECT_TRUE(plain.closedByServer(2'000));
    EXPECT_FALSE(promptly.hasExpired());
    EXPECT_EQ(goodRows(), 6);
}

// The refusal comes unasked, right after the handshake, and is all there is:
// the link closes after it.
TEST_F(TlsServer, RefusalIsSentUnaskedAndThenTheLinkCloses)
{
    WireTestClient refused(quint16(server->port()),
                           TestCertificates::clientConfiguration(TestCertificates::shared().expiredClient()));
    const Wire::Message answer = refused.receive(2'000);
    const auto *error = std::get_if<Wire::ErrorReply>(&answer);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->className, QStringLiteral("EAppServerError"));
    EXPECT_TRUE(error->closing);
    EXPECT_TRUE(refused.closedByServer(2'000));

    // For contrast, the first frame an admitted client receives is the answer to its own request,
    // so nothing was sent to it unasked.
    WireTestClient good(quint16(server->port()),
                        TestCertificates::clientConfiguration(TestCertificates::shared().client()));
    good.send(Wire::encodeFrame(Wire::GetObject{QStringLiteral("Cot09900.rdmConsultaCHT")}));
    EXPECT_TRUE(std::holds_alternative<Wire::ObjectReady>(good.receive(2'000)));
}

TEST_F(TlsServer, ClientRefusesAServerItsCaDidNotSign)
{
    // Only the CA file is exchanged. The certificate and key stay the good client's, so the
    // refusal can come only from the client's check of the server.
    Wire::TlsFiles trustsOther = TestCertificates::shared().client();
    trustsOther.caCertificates = TestCertificates::shared().otherCa();
    const std::string message = refusalOf(TestCertificates::clientConfiguration(trustsOther));
    EXPECT_NE(message.find(QStringLiteral("O certificado do servidor de aplicação %1:%2 não foi aceito")
                               .arg(server->address())
                               .arg(server->port())
                               .toStdString()),
              std::string::npos)
        << message;
    EXPECT_EQ(goodRows(), 6);
}

// In process, with a short handshake time-out: a client that connects and
// says nothing is cut then, and a client admitted meanwhile is not.
TEST(TlsAdmission, ASilentClientIsCutAtTheHandshakeTimeOut)
{
    AppServerSettings settings = TestServer::settings();
    settings.tls = Wire::tlsConfiguration(TestCertificates::shared().server());
    settings.tlsHandshakeTimeoutMs = 300;
    TestServer server(settings);
    // Opened without a TLS configuration and never written to, so the server waits for a handshake
    // that does not begin.
    WireTestClient silent(server.port());
    WireTestClient good(server.port(), TestCertificates::clientConfiguration(TestCertificates::shared().client()));
    const QByteArray getObject = Wire::encodeFrame(Wire::GetObject{QString::fromUtf8(TestRemoteObject::name)});
    good.send(getObject);
    EXPECT_TRUE(std::holds_alternative<Wire::ObjectReady>(good.receive()));
    EXPECT_TRUE(silent.closedByServer(3'000));
    // By now the silent link has been cut, so the good client's second request shows that the
    // time-out does not touch a link whose handshake is done.
    good.send(getObject);
    EXPECT_TRUE(std::holds_alternative<Wire::ObjectReady>(good.receive()));
    EXPECT_TRUE(server.stop());
}

// How the program starts, or refuses to, with TLS and without.
struct StartCase
{
    const char *name;
    // Added after the database's own arguments.
    QStringList (*arguments)();
    const char *error; // nullptr: it starts
};

void PrintTo(const StartCase &row, std::ostream *out)
{
    *out << row.name;
}

class TlsStart : public testing::TestWithParam<StartCase>
{
};

TEST_P(TlsStart, StartsOnlyWhenSafeOrAllowed)
{
    CompanyTestDatabase database(Kind::SQLite);
    const QStringList arguments = database.serverArguments() << GetParam().arguments();
    // A row without an error is expected to run: having a port is the proof, and the server ends
    // with this block.
    if (!GetParam().error) {
        AppServerProcess server(arguments);
        EXPECT_GT(server.port(), 0);
        return;
    }
    // A refusing program is run directly, since its exit code and standard error are what is
    // checked.
    QProcess program;
    program.start(AppServerProcess::executable(), arguments);
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_EQ(program.exitCode(), 2);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("BEGIN"))) << "key material in the message";
}

INSTANTIATE_TEST_SUITE_P(
    Tls, TlsStart,
    testing::Values(
        StartCase{"AnyAddressWithoutTls", [] { return QStringList{"--listen", "0.0.0.0"}; },
                  "--listen 0.0.0.0 não é um endereço de loopback e o TLS não está configurado"},
        StartCase{"AnyAddressPlainWhenAllowed", [] { return QStringList{"--listen", "0.0.0.0", "--allow-plaintext"}; },
                  nullptr},
        StartCase{"AnyAddressWithTls",
                  [] { return QStringList{"--listen", "0.0.0.0"} << tlsArguments(TestCertificates::shared().server()); },
                  nullptr},
        StartCase{"CertificateWithoutKeyAndCa",
                  [] { return QStringList{"--tls-certificate", TestCertificates::shared().server().certificate}; },
                  "o TLS precisa de --tls-certificate, --tls-key e --tls-ca juntos."},
        StartCase{"MissingCertificateFile",
                  [] {
                      Wire::TlsFiles files = TestCertificates::shared().server();
                      // The key and CA files stay good, so the missing certificate is the only
                      // thing to complain about.
                      files.certificate = QStringLiteral("/nonexistent/server.pem");
                      return tlsArguments(files);
                  },
                  "Não foi possível ler o arquivo do certificado do TLS /nonexistent/server.pem"},
        StartCase{"KeyFileThatIsNoKey",
                  [] {
                      Wire::TlsFiles files = TestCertificates::shared().server();
                      // The CA file exists and can be read but holds no private key, which
                      // separates this case from a missing file.
                      files.privateKey = files.caCertificates;
                      return tlsArguments(files);
                  },
                  "não contém uma chave PEM legível"},
        StartCase{"ExpiredServerCertificate",
                  [] {
                      Wire::TlsFiles files = TestCertificates::shared().expiredClient();
                      return tlsArguments(files);
                  },
                  "expirou em 2020-02-01"}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST(TlsHelp, ListsTheTlsOptions)
{
    QProcess help;
    help.start(AppServerProcess::executable(), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10'000));
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // Each entry includes its placeholder, so renaming a value in the help text also fails here.
    for (const char *option : {"--tls-certificate <FILE>", "--tls-key <FILE>", "--tls-ca <FILE>",
                               "--tls-key-passphrase-file <FILE>", "--tls-handshake-timeout-ms <MS>",
                               "--allow-plaintext"})
        EXPECT_TRUE(text.contains(QLatin1String(option))) << option << "\n" << text.toStdString();
}

} // namespace
