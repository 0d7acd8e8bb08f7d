#pragma once

#include "CompanyDatabase.h"
#include "WireTls.h"

#include <QString>
#include <QStringList>

// What the host reads at start-up: an INI file, then command-line options
// that override single keys. Unknown options are an error, not ignored.
struct HostSettings
{
    QString appServerHost = QStringLiteral("127.0.0.1");
    int appServerPort = 7199;
    int connectTimeoutMs = 5000;
    int callTimeoutMs = 60000;
    // Empty: plain TCP (the loopback default); else all three files, and
    // the link to the server is TLS with this client's certificate.
    Wire::TlsFiles appServerTls;
    DatabaseSettings database{QStringLiteral("sqlite"), QStringLiteral("var/cot09900.db"), {}, 5432, {}, {}};
    QString moduleDirectory; // empty: the host's own library folder
    QString localeName = QStringLiteral("pt_BR");
    QString startScreen; // a screen code to open at start-up, e.g. COT09900

    // Throws Exception naming the bad option or value. Without --config,
    // `installedIni` is read when that file exists.
    static HostSettings fromCommandLine(const QStringList &arguments, const QString &installedIni = {});
    // The installation's settings file for a program in `programDirectory`:
    // /etc/cot09900/apphost.ini for one in /usr/bin, else ../etc/cot09900/
    // beside the program's folder.
    static QString installedIniFile(const QString &programDirectory);
    void readIni(const QString &fileName);
    // True when the arguments ask for the help, -h or --help.
    static bool asksForHelp(const QStringList &arguments);
    // Every option with its meaning and default. Needs a QCoreApplication
    // (for the program's name), but no window system.
    static QString usage();
};
