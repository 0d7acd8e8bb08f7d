#include "HostSettings.h"

#include "SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <functional>
#include <map>

namespace {

int toPort(const QString &text, const QString &what)
{
    bool ok = false;
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw Exception(QStringLiteral("Valor inválido para %1: \"%2\".").arg(what, text));
    return port;
}

int toPositive(const QString &text, const QString &what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value <= 0)
        throw Exception(QStringLiteral("Valor inválido para %1: \"%2\".").arg(what, text));
    return value;
}

using Setter = std::function<void(HostSettings &, const QString &)>;

// One table of keys serves both the INI file ("group/key") and the options ("--group-key").
const std::map<QString, Setter> &setters()
{
    static const std::map<QString, Setter> table = {
        {"appserver/host", [](HostSettings &s, const QString &v) { s.appServerHost = v; }},
        {"appserver/port", [](HostSettings &s, const QString &v) { s.appServerPort = toPort(v, "appserver/port"); }},
        {"appserver/connect-timeout-ms", [](HostSettings &s, const QString &v) { s.connectTimeoutMs = toPositive(v, "appserver/connect-timeout-ms"); }},
        {"appserver/call-timeout-ms", [](HostSettings &s, const QString &v) { s.callTimeoutMs = toPositive(v, "appserver/call-timeout-ms"); }},
        {"database/driver", [](HostSettings &s, const QString &v) {
             if (v != "sqlite" && v != "postgres")
                 throw Exception(QStringLiteral("Valor inválido para database/driver: \"%1\" (use sqlite ou postgres).").arg(v));
             s.database.driver = v;
         }},
        {"database/path", [](HostSettings &s, const QString &v) { s.database.path = v; }},
        {"database/host", [](HostSettings &s, const QString &v) { s.database.host = v; }},
        {"database/port", [](HostSettings &s, const QString &v) { s.database.port = toPort(v, "database/port"); }},
        {"database/name", [](HostSettings &s, const QString &v) { s.database.name = v; }},
        {"database/user", [](HostSettings &s, const QString &v) { s.database.user = v; }},
        {"host/module-dir", [](HostSettings &s, const QString &v) { s.moduleDirectory = v; }},
        {"host/locale", [](HostSettings &s, const QString &v) { s.localeName = v; }},
        {"host/start-screen", [](HostSettings &s, const QString &v) {
             if (v != "COT09900")
                 throw Exception(QStringLiteral("Tela desconhecida em host/start-screen: \"%1\".").arg(v));
             s.startScreen = v;
         }},
    };
    return table;
}

} // namespace

void HostSettings::readIni(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        throw Exception(QStringLiteral("Arquivo de configuração não encontrado: %1").arg(fileName));
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw Exception(QStringLiteral("Arquivo de configuração ilegível: %1").arg(fileName));
    for (const QString &key : ini.allKeys()) {
        const auto it = setters().find(key);
        if (it == setters().end())
            throw Exception(QStringLiteral("Chave desconhecida em %1: %2").arg(fileName, key));
        it->second(*this, ini.value(key).toString());
    }
}

HostSettings HostSettings::fromCommandLine(const QStringList &arguments, const QString &installedIni)
{
    HostSettings settings;
    // The file comes first so that options override it whatever their order.
    const qsizetype config = arguments.indexOf(QStringLiteral("--config"));
    if (config >= 0) {
        if (config + 1 >= arguments.size())
            throw Exception(QStringLiteral("Falta o valor de --config."));
        settings.readIni(arguments.at(config + 1));
    } else if (!installedIni.isEmpty() && QFileInfo::exists(installedIni)) {
        settings.readIni(installedIni);
    }
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString option = arguments.at(i);
        if (option == QLatin1String("--config"))
            continue;
        QString key = option.startsWith(QLatin1String("--")) ? option.mid(2) : QString();
        if (const qsizetype dash = key.indexOf(QLatin1Char('-')); dash > 0)
            key[dash] = QLatin1Char('/');
        const auto it = setters().find(key);
        if (it == setters().end())
            throw Exception(QStringLiteral("Opção desconhecida: %1\n\n%2").arg(option, usage()));
        if (i + 1 >= arguments.size())
            throw Exception(QStringLiteral("Falta o valor de %1.").arg(option));
        it->second(settings, arguments.at(i + 1));
    }
    return settings;
}

QString HostSettings::installedIniFile(const QString &programDirectory)
{
    const QDir program(programDirectory);
    const QString etc = program.absolutePath() == QLatin1String("/usr/bin")
                            ? QStringLiteral("/etc")
                            : QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../etc")));
    return etc + QStringLiteral("/cot09900/apphost.ini");
}

QString HostSettings::usage()
{
    QString text = QStringLiteral("Uso: apphost [--config ARQUIVO.ini] [--grupo-chave VALOR]...\nChaves:");
    for (const auto &entry : setters())
        text += QStringLiteral("\n  --%1").arg(QString(entry.first).replace(QLatin1Char('/'), QLatin1Char('-')));
    return text;
}
