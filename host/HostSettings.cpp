/*
 * Gathers the host program's settings from built-in defaults, an INI file and the command line,
 * each overriding the one before. A single table ties each key to its help text and to a setter
 * that validates the value, so both sources accept the same names and apply the same checks. The
 * command line is parsed first, because it may name the INI file, but its values are applied last.
 * Bad input of any kind is reported by throwing Exception, and a caller gets a complete
 * HostSettings or none. Help is asked about separately, through asksForHelp and usage, since
 * fromCommandLine accepts the help option without acting on it.
 */
#include "HostSettings.h"

#include "SysUtils.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <vector>

namespace {

// Accepts 1 to 65535. Empty text, "80a" and a number too large for an int all fail the conversion,
// while "0" and "70000" convert and fail the range. The second parameter is the key name shown in
// the error.
int toPort(const QString &text, const QString &what)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw Exception(QStringLiteral("Valor inválido para %1: \"%2\".").arg(what, text));
    return port;
}

// Zero is refused along with negative numbers; "3000000000" overflows an int, so the conversion
// itself fails.
int toPositive(const QString &text, const QString &what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        throw Exception(QStringLiteral("Valor inválido para %1: \"%2\".").arg(what, text));
    return value;
}

using Setter = std::function<void(HostSettings &, const QString &)>;

// One key of the settings: "group/key" in the INI file, "--group-key" on the
// command line.
struct Key
{
    // Plain Latin-1, as findKey and optionName read it that way; the help texts below are UTF-8
    // and may carry accents.
    const char *name;
    const char *meaning;
    const char *valueName;
    QString (*defaultText)(); // as the help shows it; nullptr: no default
    // Throws Exception on a value it refuses, before changing the settings. It gets the raw text,
    // whether from the file or from an option.
    Setter set;
};

// A default-constructed object, read by the table to show the defaults in the help. The values in
// force come from the HostSettings built in fromCommandLine, so a default changed in the class
// changes in both places.
const HostSettings defaults;

// The one table of keys: the INI file, the options and the help all read it.
const std::vector<Key> &keys()
{
    // Built on the first call and kept for the whole run, which is what lets findKey return a
    // pointer into it. A new setting needs just an entry here and a field for its setter to fill.
    static const std::vector<Key> table = {
        {"appserver/host", "Endereço do servidor de aplicação.", "ENDEREÇO",
         [] { return defaults.appServerHost; },
         [](HostSettings &s, const QString &v) { s.appServerHost = v; }},
        {"appserver/port", "Porta do servidor de aplicação.", "N",
         [] { return QString::number(defaults.appServerPort); },
         [](HostSettings &s, const QString &v) { s.appServerPort = toPort(v, "appserver/port"); }},
        {"appserver/connect-timeout-ms", "Tempo máximo para conectar ao servidor, em milissegundos.", "MS",
         [] { return QString::number(defaults.connectTimeoutMs); },
         [](HostSettings &s, const QString &v) { s.connectTimeoutMs = toPositive(v, "appserver/connect-timeout-ms"); }},
        {"appserver/call-timeout-ms", "Tempo máximo de uma chamada ao servidor, em milissegundos.", "MS",
         [] { return QString::number(defaults.callTimeoutMs); },
         [](HostSettings &s, const QString &v) { s.callTimeoutMs = toPositive(v, "appserver/call-timeout-ms"); }},
        {"appserver/tls-certificate",
         "Certificado deste cliente (PEM), emitido pela CA da empresa; com tls-key e tls-ca, a conexão com o "
         "servidor de aplicação usa TLS.", "ARQUIVO", nullptr,
         [](HostSettings &s, const QString &v) { s.appServerTls.certificate = v; }},
        {"appserver/tls-key", "Chave privada do certificado deste cliente (PEM).", "ARQUIVO", nullptr,
         [](HostSettings &s, const QString &v) { s.appServerTls.privateKey = v; }},
        {"appserver/tls-key-passphrase-file", "Arquivo cuja primeira linha é a senha da chave privada, quando ela é "
         "cifrada.", "ARQUIVO", nullptr,
         [](HostSettings &s, const QString &v) { s.appServerTls.keyPassphraseFile = v; }},
        {"appserver/tls-ca", "Certificado da CA da empresa (PEM), contra o qual o certificado do servidor de "
         "aplicação é verificado.", "ARQUIVO", nullptr,
         [](HostSettings &s, const QString &v) { s.appServerTls.caCertificates = v; }},
        {"database/driver", "Banco de dados da empresa: sqlite ou postgres.", "DRIVER",
         [] { return defaults.database.driver; },
         [](HostSettings &s, const QString &v) {
             // The comparison is exact: "SQLite" or an empty value is refused.
             if (v != "sqlite" && v != "postgres")
                 throw Exception(QStringLiteral("Valor inválido para database/driver: \"%1\" (use sqlite ou postgres).").arg(v));
             s.database.driver = v;
         }},
        {"database/path", "Arquivo do banco SQLite.", "ARQUIVO",
         [] { return defaults.database.path; },
         [](HostSettings &s, const QString &v) { s.database.path = v; }},
        {"database/host", "Servidor PostgreSQL.", "ENDEREÇO", nullptr,
         [](HostSettings &s, const QString &v) { s.database.host = v; }},
        {"database/port", "Porta do PostgreSQL.", "N",
         [] { return QString::number(defaults.database.port); },
         [](HostSettings &s, const QString &v) { s.database.port = toPort(v, "database/port"); }},
        {"database/name", "Nome do banco PostgreSQL.", "NOME", nullptr,
         [](HostSettings &s, const QString &v) { s.database.name = v; }},
        {"database/user", "Usuário do PostgreSQL; a senha vem da libpq (PGPASSWORD, PGPASSFILE, ~/.pgpass).", "USUÁRIO",
         nullptr, [](HostSettings &s, const QString &v) { s.database.user = v; }},
        {"host/module-dir", "Pasta de onde os módulos e seus pacotes são carregados.", "PASTA",
         [] { return QStringLiteral("a pasta dos pacotes do próprio apphost"); },
         [](HostSettings &s, const QString &v) { s.moduleDirectory = v; }},
        {"host/locale", "Localidade da formatação de números e datas.", "LOCALIDADE",
         [] { return defaults.localeName; },
         [](HostSettings &s, const QString &v) { s.localeName = v; }},
        {"host/start-screen", "Tela aberta ao iniciar: COT09900.", "TELA", nullptr,
         [](HostSettings &s, const QString &v) {
             if (v != "COT09900")
                 throw Exception(QStringLiteral("Tela desconhecida em host/start-screen: \"%1\".").arg(v));
             s.startScreen = v;
         }},
    };
    return table;
}

// Takes the "group/key" form that QSettings reports and matches it with case; nullptr means the
// key is not in the table.
const Key *findKey(const QString &name)
{
    for (const Key &key : keys())
        if (name == QLatin1String(key.name))
            return &key;
    return nullptr;
}

// "appserver/connect-timeout-ms" becomes "appserver-connect-timeout-ms". Two keys that differ only
// by a slash against a hyphen would collide as options.
QString optionName(const Key &key)
{
    return QString::fromLatin1(key.name).replace(QLatin1Char('/'), QLatin1Char('-'));
}

// Kept out of the table, so an INI file cannot name another one: readIni would refuse the key as
// unknown.
const QCommandLineOption configOption(QStringLiteral("config"),
                                      QStringLiteral("Arquivo INI de configuração. Padrão: o etc/cot09900/apphost.ini "
                                                     "da instalação, quando existe."),
                                      QStringLiteral("ARQUIVO"));
const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                    QStringLiteral("Mostra esta ajuda e sai."));

// Every parser here is set up through this function, so the options accepted and those listed by
// the help cannot drift apart.
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Programa hospedeiro: a janela principal que abre as telas dos módulos.\n"
                       "Cada chave do arquivo INI, \"grupo/chave\", vale também como opção \"--grupo-chave\", "
                       "que tem precedência sobre o arquivo."));
    parser.addOption(helpOption);
    parser.addOption(configOption);
    for (const Key &key : keys()) {
        // Both texts go into one arg() call, which fills the places in a single pass: a "%1" or
        // "%2" inside a meaning would stay as written.
        const QString meaning = QStringLiteral("%1 Padrão: %2.")
                                    .arg(QString::fromUtf8(key.meaning),
                                         key.defaultText ? key.defaultText() : QStringLiteral("nenhum"));
        parser.addOption({optionName(key), meaning, QString::fromUtf8(key.valueName)});
    }
}

} // namespace

// Applies keys one by one, so a throw midway leaves the earlier ones set. fromCommandLine calls it
// on a local object, which is then dropped.
void HostSettings::readIni(const QString &fileName)
{
    // Checked first because QSettings treats a missing file as an empty one and reports no error.
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Arquivo de configuração não encontrado: %1").arg(fileName));
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Arquivo de configuração ilegível: %1").arg(fileName));
    // An unknown key stops the start instead of being skipped, so a misspelt name cannot quietly
    // leave a default in force.
    for (const QString &name : ini.allKeys()) {
        const Key *key = findKey(name);
        if (!key)
            throw Exception(QStringLiteral("Chave desconhecida em %1: %2").arg(fileName, name));
        key->set(*this, ini.value(name).toString());
    }
}

// The arguments include the program name in first place, as QCommandLineParser expects.
// installedIni may be empty or name a file that does not exist; it is then passed over.
HostSettings HostSettings::fromCommandLine(const QStringList &arguments, const QString &installedIni)
{
    QCommandLineParser parser;
    describe(parser);
    // parse() and not process(), which would print the error and end the program itself; here the
    // error becomes an Exception for the caller.
    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            throw Exception(QStringLiteral("Opção desconhecida: --%1\n\n%2").arg(parser.unknownOptionNames().first(), usage()));
        // The parser's only other complaint: an option's value is missing.
        throw Exception(QStringLiteral("Falta o valor de %1.").arg(arguments.last()));
    }
    if (!parser.positionalArguments().isEmpty())
        throw Exception(QStringLiteral("Argumento inesperado: %1\n\n%2").arg(parser.positionalArguments().first(), usage()));

    // Starts from the defaults. A file given with --config replaces the installed one, with no
    // merging of the two, and must exist.
    HostSettings settings;
    // The file comes first so that options override it whatever their order.
    if (parser.isSet(configOption))
        settings.readIni(parser.value(configOption));
    else if (!installedIni.isEmpty() && QFileInfo::exists(installedIni))
        settings.readIni(installedIni);
    // Only options really given are applied, so the others keep the file's value. With port=9000
    // under [appserver] and --appserver-port=9100, the result is 9100.
    for (const Key &key : keys())
        if (parser.isSet(optionName(key)))
            key.set(settings, parser.value(optionName(key)));
    // Checked after both sources are in, since the certificate may come from the file and the key
    // from an option. The passphrase file is not required, as a key need not be encrypted.
    const Wire::TlsFiles &tls = settings.appServerTls;
    if (!tls.isEmpty() && (tls.certificate.isEmpty() || tls.privateKey.isEmpty() || tls.caCertificates.isEmpty()))
        throw Exception(QStringLiteral("O TLS com o servidor de aplicação precisa de appserver/tls-certificate, "
                                       "appserver/tls-key e appserver/tls-ca juntos."));
    return settings;
}

// The result of parse() is ignored on purpose: help is still recognised when another argument is
// wrong, a case in which fromCommandLine would throw.
bool HostSettings::asksForHelp(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    parser.parse(arguments);
    return parser.isSet(helpOption);
}

// Works on the path text alone and does not look for the file; fromCommandLine checks that it
// exists. A program in /usr/bin gets /etc/cot09900/apphost.ini, and one in /opt/cot/bin gets
// /opt/cot/etc/cot09900/apphost.ini.
QString HostSettings::installedIniFile(const QString &programDirectory)
{
    const QDir program(programDirectory);
    // Without this case /usr/bin would lead to /usr/etc, not to the system's /etc.
    const QString etc = program.absolutePath() == QLatin1String("/usr/bin")
                            ? QStringLiteral("/etc")
                            : QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../etc")));
    return etc + QStringLiteral("/cot09900/apphost.ini");
}

// Needs no parsed arguments, so fromCommandLine can append the text to its own error messages.
QString HostSettings::usage()
{
    QCommandLineParser parser;
    describe(parser);
    return parser.helpText();
}
