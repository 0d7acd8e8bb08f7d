/*
 * Checks how the host's settings are put together from built-in defaults, an ini file and
 * command-line options, and how bad input is refused. Most tests write a small ini file to a
 * temporary folder, pass an argument list to HostSettings::fromCommandLine and compare the
 * resulting fields or the exception's message. The last test instead runs the real program with
 * --help and compares the printed defaults.
 */
#include "HostSettings.h"
#include "QtPrinters.h"
#include "SysUtils.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The name is fixed, so a folder holds one ini file and a second call would overwrite the first.
// The file is flushed and closed when the QFile goes out of scope, before the caller can use the
// returned path.
QString writeIni(QTemporaryDir &folder, const QByteArray &text)
{
    const QString path = folder.filePath(QStringLiteral("apphost.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

TEST(HostSettings, FileFirstThenOptionsOverrideSingleKeys)
{
    QTemporaryDir folder;
    const QString ini = writeIni(folder, "[appserver]\nhost=app.example\nport=7300\n"
                                         "[database]\ndriver=postgres\nhost=db.example\nname=empresa\n");
    // The port option stands before --config and still wins over the file's 7300, so precedence
    // does not depend on argument order. The host from the same section survives, the user comes
    // from the options alone, and the timeout, given nowhere, keeps its default.
    const HostSettings s = HostSettings::fromCommandLine(
        {"apphost", "--appserver-port", "7400", "--config", ini, "--database-user", "leitor"});
    EXPECT_EQ(s.appServerHost, QStringLiteral("app.example"));
    EXPECT_EQ(s.appServerPort, 7400);
    EXPECT_EQ(s.database.driver, QStringLiteral("postgres"));
    EXPECT_EQ(s.database.host, QStringLiteral("db.example"));
    EXPECT_EQ(s.database.name, QStringLiteral("empresa"));
    EXPECT_EQ(s.database.user, QStringLiteral("leitor"));
    EXPECT_EQ(s.connectTimeoutMs, 5000);
}

TEST(HostSettings, TlsFilesFromTheFileAndTheOptions)
{
    QTemporaryDir folder;
    const QString ini = writeIni(folder, "[appserver]\ntls-certificate=/etc/c.pem\ntls-key=/etc/c.key\n");
    // The certificate and key come from the file and the CA from an option. The three are accepted
    // because completeness is judged after merging; the tlsWithoutCa row below shows the refusal
    // when one is still absent.
    const HostSettings s =
        HostSettings::fromCommandLine({"apphost", "--config", ini, "--appserver-tls-ca", "/etc/ca.pem"});
    EXPECT_EQ(s.appServerTls.certificate, QStringLiteral("/etc/c.pem"));
    EXPECT_EQ(s.appServerTls.privateKey, QStringLiteral("/etc/c.key"));
    EXPECT_EQ(s.appServerTls.caCertificates, QStringLiteral("/etc/ca.pem"));
    EXPECT_TRUE(HostSettings::fromCommandLine({"apphost"}).appServerTls.isEmpty()) << "plain TCP by default";
}

TEST(HostSettings, TheInstallationsFileStandsInForAMissingConfigOption)
{
    QTemporaryDir folder;
    const QString installed = writeIni(folder, "[appserver]\nhost=installed.example\n");
    EXPECT_EQ(HostSettings::fromCommandLine({"apphost"}, installed).appServerHost, QStringLiteral("installed.example"));
    EXPECT_EQ(HostSettings::fromCommandLine({"apphost", "--appserver-host", "x"}, installed).appServerHost,
              QStringLiteral("x"));
    // An installation file that does not exist is passed over and the defaults apply, whereas a
    // missing file named by --config is an error, as the missingIni row shows.
    EXPECT_EQ(HostSettings::fromCommandLine({"apphost"}, folder.filePath("none.ini")).appServerHost,
              QStringLiteral("127.0.0.1"));

    // A second folder is needed because writeIni would otherwise overwrite the installed file.
    QTemporaryDir other;
    const QString given = writeIni(other, "[database]\nname=dado\n");
    const HostSettings s = HostSettings::fromCommandLine({"apphost", "--config", given}, installed);
    EXPECT_EQ(s.database.name, QStringLiteral("dado"));
    EXPECT_EQ(s.appServerHost, QStringLiteral("127.0.0.1")) << "a given file replaces the installation's";

    // The path follows from the program's folder: /usr/bin maps to the system's /etc, while
    // another prefix such as /opt/cot keeps its own etc beside bin.
    EXPECT_EQ(HostSettings::installedIniFile("/usr/bin"), QStringLiteral("/etc/cot09900/apphost.ini"));
    EXPECT_EQ(HostSettings::installedIniFile("/opt/cot/bin"), QStringLiteral("/opt/cot/etc/cot09900/apphost.ini"));
}

// An empty ini means that no file is written and no --config is added. The message is compared
// only up to the length of messageStart, so a row may stop before a part that varies.
struct BadCase { const char *name; QStringList arguments; QByteArray ini; const char *messageStart; };

class HostSettingsRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(HostSettingsRefused, WithAMessageNamingTheProblem)
{
    QTemporaryDir folder;
    QStringList arguments = GetParam().arguments;
    if (!GetParam().ini.isEmpty())
        arguments << "--config" << writeIni(folder, GetParam().ini);
    try {
        HostSettings::fromCommandLine(arguments);
        // FAIL records the failure and returns rather than throwing, so it never lands in the
        // catch below.
        FAIL() << "accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(GetParam().messageStart))) << e.Message().toStdString();
    }
}

// The names become test name suffixes, so they must be unique and made of letters and digits. In
// tlsWithoutCa the certificate comes from an option and the key from the file, which proves that
// the check sees both sources together.
INSTANTIATE_TEST_SUITE_P(Table, HostSettingsRefused, ::testing::Values(
    BadCase{"unknownOption", {"apphost", "--appserver-name", "x"}, {}, "Opção desconhecida: --appserver-name"},
    BadCase{"missingValue", {"apphost", "--appserver-port"}, {}, "Falta o valor de --appserver-port."},
    BadCase{"portNotANumber", {"apphost", "--appserver-port", "sete"}, {}, "Valor inválido para appserver/port: \"sete\"."},
    BadCase{"portOutOfRange", {"apphost", "--database-port", "70000"}, {}, "Valor inválido para database/port"},
    BadCase{"unknownDriver", {"apphost", "--database-driver", "oracle"}, {}, "Valor inválido para database/driver"},
    BadCase{"unknownIniKey", {"apphost"}, "[database]\npassword=segredo\n", "Chave desconhecida em"},
    BadCase{"missingIni", {"apphost", "--config", "/nonexistent/apphost.ini"}, {}, "Arquivo de configuração não encontrado"},
    BadCase{"tlsWithoutCa", {"apphost", "--appserver-tls-certificate", "c.pem"}, "[appserver]\ntls-key=c.key\n",
            "O TLS com o servidor de aplicação precisa de appserver/tls-certificate, appserver/tls-key e appserver/tls-ca juntos."}),
    [](const auto &info) { return std::string(info.param.name); });

// The help comes before any window system is needed, and names every key
// with its default.
TEST(AppHostHelp, IsPrintedWithoutADisplayAndListsEveryKeyWithItsDefault)
{
    QProcess apphost;
    // Starts from the inherited environment so that the program still finds its libraries.
    // QT_QPA_PLATFORM is removed too, since a value such as offscreen would let a start without a
    // display succeed and hide the very thing tested.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    apphost.setProcessEnvironment(environment);
    apphost.start(QStringLiteral(APPHOST_PATH), {QStringLiteral("--help")});
    ASSERT_TRUE(apphost.waitForFinished(30000));
    EXPECT_EQ(apphost.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(apphost.exitCode(), 0) << apphost.readAllStandardError().toStdString();
    // Collapses line wraps and indentation to single spaces, so a default broken over two help
    // lines still matches.
    const QString help = QString::fromUtf8(apphost.readAllStandardOutput()).simplified();
    const std::pair<const char *, const char *> expected[] = {
        {"--config", "o etc/cot09900/apphost.ini da instalação, quando existe"},
        {"--appserver-host", "127.0.0.1"}, {"--appserver-port", "7199"},
        {"--appserver-connect-timeout-ms", "5000"}, {"--appserver-call-timeout-ms", "60000"},
        {"--database-driver", "sqlite"}, {"--database-path", "var/cot09900.db"}, {"--database-host", "nenhum"},
        {"--database-port", "5432"}, {"--database-name", "nenhum"}, {"--database-user", "nenhum"},
        {"--host-module-dir", "a pasta dos pacotes do próprio apphost"}, {"--host-locale", "pt_BR"},
        {"--host-start-screen", "nenhum"}};
    for (const auto &[option, defaultText] : expected) {
        // The trailing space keeps an option from matching a longer one that starts with the same
        // text.
        const qsizetype at = help.indexOf(QString::fromLatin1(option) + QLatin1Char(' '));
        ASSERT_GE(at, 0) << option;
        // An entry runs up to the next " --", so a default cannot be found in its neighbour's
        // text; the last entry, with no successor, runs to the end.
        const qsizetype next = help.indexOf(QStringLiteral(" --"), at + 1);
        const QString entry = help.mid(at, next < 0 ? -1 : next - at);
        EXPECT_TRUE(entry.contains(QStringLiteral("Padrão: %1.").arg(QString::fromUtf8(defaultText)))) << entry.toStdString();
    }
}
