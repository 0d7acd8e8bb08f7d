#include "DynamicLibrary.h"
#include "Forms.h"
#include "HostSettings.h"
#include "Lumora.h"
#include "PackageLoader.h"
#include "QtTranslations.h"
#include "SConnect.h"
#include "SysInit.h"
#include "TdtmDBGeral.h"
#include "TfrmPrincipal.h"
#include "WireTls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <cstdio>

namespace {

const QString moduleFile = QStringLiteral("PKG_COT09900.so");

// The host's own units, started before any module's and stopped after.
const PackageUnitEntry hostUnits[] = {
    {Forms::Initialization, Forms::Finalization},
};
const PackageInfoTable hostUnitTable{int(std::size(hostUnits)), hostUnits};

// Modules live with the platform packages the host itself was loaded with:
// lib/ in the build, lib/cot09900 once installed.
QString defaultModuleDirectory()
{
    return loader::DynamicLibrary::folderOf(reinterpret_cast<const void *>(&SysInit::InitializePackage));
}

void applySettings(const HostSettings &settings)
{
    QLocale::setDefault(QLocale(settings.localeName));
    QtTranslations::Install(QLocale(settings.localeName));
    Lumora::SetServerAddress(AnsiString(settings.appServerHost), settings.appServerPort);
    TSocketConnection::SetDefaultConnectTimeout(settings.connectTimeoutMs);
    TSocketConnection::SetDefaultCallTimeout(settings.callTimeoutMs);
    // The files are read now, so a missing or unreadable one is told at start.
    if (!settings.appServerTls.isEmpty())
        TSocketConnection::SetDefaultTls(Wire::tlsConfiguration(settings.appServerTls));
}

int runHost(const HostSettings &settings)
{
    TfrmPrincipal *frmPrincipal = nullptr;
    Application->SetTitle(QStringLiteral("Gestão de Serviços"));
    Application->CreateForm(frmPrincipal);
    // Opened on first use, so the host starts even while the database is down.
    new TdtmDBGeral(Application, settings.database);

    // Forms go before the code behind them: the loader calls this ahead of a
    // module's Finalize.
    loader::PackageLoader packages(settings.moduleDirectory.isEmpty() ? defaultModuleDirectory() : settings.moduleDirectory,
                                   [](const loader::LoadedModule &) { Application->DestroyForms(); });
    frmPrincipal->OnOpenConsultaCHT = [&packages] { packages.load(moduleFile).iniProc()(); };
    frmPrincipal->ShowFitted();
    if (settings.startScreen == QLatin1String("COT09900"))
        QTimer::singleShot(0, [frmPrincipal] { frmPrincipal->mnuConsultaCHT->Click(); });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // The help needs no display: it is printed before a window system is opened.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (HostSettings::asksForHelp(arguments)) {
        QCoreApplication core(argc, argv);
        std::printf("%s", qPrintable(HostSettings::usage()));
        return 0;
    }
    QApplication app(argc, argv);
    HostSettings settings;
    try {
        settings = HostSettings::fromCommandLine(
            QCoreApplication::arguments(), HostSettings::installedIniFile(QCoreApplication::applicationDirPath()));
        applySettings(settings);
    } catch (const Exception &e) {
        std::fprintf(stderr, "apphost: %s\n", e.what());
        return 2;
    }
    SysInit::InitializePackage(hostUnitTable);
    const int status = runHost(settings);
    SysInit::FinalizePackage(hostUnitTable);
    return status;
}
