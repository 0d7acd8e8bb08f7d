/*
 * Drives the built module file through the package loader instead of linking its code in, so the
 * fixture is not used and each test sets up and tears down Forms itself. One test plays a whole
 * session from the host's menu to unloading, one reads the descriptor and the list of loaded
 * modules, and one makes the load fail. Loader and recorder live in an inner block so that they
 * are gone before Forms::Finalization runs. Forms have to be destroyed before a module is
 * unloaded, because their code lies in it.
 */
#include "Forms.h"
#include "Lumora.h"
#include "DynamicLibrary.h"
#include "PackageLoader.h"
#include "Recorders.h"
#include "SysInit.h"
#include "TfrmPrincipal.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Searches by object name, since the test has no access to the module's own globals. A hidden
// window does not count, and null means not there yet.
QWidget *visibleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

// The real module file, loaded the way apphost loads it: descriptor first,
// then the library, Initialize, IniProc from the host's menu entry; the test
// plays the user who closes the filter dialog.
TEST(LoadedModule, HostMenuOpensTheScreenAndTheModalDialogThroughTheLoader)
{
    Forms::Initialization();
    MessageRecorder messages;
    {
        TfrmPrincipal *mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->Show();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        Lumora::SetServerAddress("127.0.0.1", probe.serverPort());
        // Closing the probe frees the port again, so a connection attempt to this address finds no
        // one listening.
        probe.close();

        // Starts at -1 so that the final check for 0 also fails if the loader never made the
        // callback.
        int formsDestroyedBeforeFinalize = -1;
        // Called by the loader on the way to unloading. Destroying the forms here, while the
        // library is still mapped, keeps their destructors callable.
        loader::PackageLoader packages(QStringLiteral(COT_LIBRARY_DIR), [&](const loader::LoadedModule &) {
            Application->DestroyForms();
            formsDestroyedBeforeFinalize = Application->ComponentCount();
        });
        // Loads on the click and not before. The first pair of brackets fetches the module's entry
        // function and the second calls it.
        mainForm->OnOpenConsultaCHT = [&packages] { packages.load(QStringLiteral("PKG_COT09900.so")).iniProc()(); };

        QString screenTitle, dialogTitle;
        QTimer poll;
        // The menu click below blocks in the dialog's modal loop, and timers still fire there, so
        // this is where the test can act as the user. Ticks before the dialog is visible do
        // nothing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *dialog = visibleWindow(QStringLiteral("frmFiltroConsCHT"));
            if (!dialog)
                return;
            // Stopped before closing, so that a further tick cannot handle the same dialog again.
            poll.stop();
            dialogTitle = dialog->windowTitle();
            if (QMdiSubWindow *sub = Application->MdiArea()->activeSubWindow())
                screenTitle = sub->widget()->objectName() + QLatin1Char('/') + sub->widget()->windowTitle();
            static_cast<TForm *>(Controls::ControlOf(dialog))->Close();
        });
        poll.start(5);
        // Returns after the timer has closed the dialog, so both titles are filled in by the next
        // line.
        mainForm->mnuConsultaCHT->Click();

        EXPECT_EQ(dialogTitle, QStringLiteral("Filtro de Consulta de CHT"));
        EXPECT_EQ(screenTitle, QStringLiteral("frmConsultaCHT/Consulta de CHT"));
        ASSERT_NE(packages.find(QStringLiteral("PKG_COT09900.so")), nullptr);
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();

        packages.unload(*packages.find(QStringLiteral("PKG_COT09900.so")));
        EXPECT_EQ(formsDestroyedBeforeFinalize, 0);
        // Really gone: no code of the module outlives its unload.
        EXPECT_FALSE(loader::DynamicLibrary::isLoaded(QStringLiteral("PKG_COT09900.so")));
    }
    Forms::Finalization();
}

// What the loader reads before any code of the module runs, and the
// platform's list of loaded modules, which the module's entry point keeps.
TEST(LoadedModule, TheBuiltDescriptorAndTheModuleListEntry)
{
    // Counts entries by name instead of just looking for one, so a double registration would show
    // as 2. The test expects 0, then 1 while loaded, then 0 again.
    auto registered = [] {
        const auto modules = SysInit::Modules();
        return std::count_if(modules.begin(), modules.end(),
                             [](const SysInit::LibModule &m) { return m.name == QLatin1String("PKG_COT09900"); });
    };
    Forms::Initialization();
    {
        EXPECT_EQ(registered(), 0);
        loader::PackageLoader packages(QStringLiteral(COT_LIBRARY_DIR), [](const loader::LoadedModule &) {
            Application->DestroyForms();
        });
        // A reference to the loader's own record. It is passed to unload and not used after that.
        const loader::LoadedModule &module = packages.load(QStringLiteral("PKG_COT09900.so"));
        const PackageInfo::PackageDescriptor &descriptor = module.descriptor();
        // Compared as a whole, so an additional flag fails as well as a missing one. The lists
        // below are compared in order too.
        EXPECT_EQ(descriptor.flags, PackageInfo::PackageModule | PackageInfo::RunTimeOnly);
        EXPECT_EQ(descriptor.requiredPackages,
                  (QStringList{"_lum", "_rtl", "_qr", "_lib", "_ger", "_frm", "_db", "_vcl"}));
        EXPECT_EQ(descriptor.units, (QList<PackageInfo::ContainedUnit>{{"Pkg_Cot09900", PackageInfo::PackageUnit},
                                                                       {"Cli_Cot09901", 0},
                                                                       {"Cli_Cot09900", 0},
                                                                       {"SysInit", 0}}));
        EXPECT_EQ(registered(), 1);
        packages.unload(module);
        EXPECT_EQ(registered(), 0);
    }
    Forms::Finalization();
}

// A module the loader refuses is reported by the host's error display, and
// the host goes on.
TEST(LoadedModule, ARefusedModuleIsReportedAndTheHostGoesOn)
{
    Forms::Initialization();
    {
        MessageRecorder messages;
        TfrmPrincipal *mainForm = nullptr;
        Application->CreateForm(mainForm);
        // A folder without the module file makes the load fail.
        QTemporaryDir emptyFolder;
        loader::PackageLoader packages(emptyFolder.path(), [](const loader::LoadedModule &) {});
        mainForm->OnOpenConsultaCHT = [&packages] { packages.load(QStringLiteral("PKG_COT09900.so")).iniProc()(); };
        mainForm->mnuConsultaCHT->Click();
        // The second click shows that the first failure left the menu entry working, and that the
        // failed load is tried and reported again: two clicks, two messages.
        mainForm->mnuConsultaCHT->Click();
        ASSERT_EQ(messages.texts.size(), 2);
        EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("PKG_COT09900.so"))) << messages.texts.first().toStdString();
        EXPECT_EQ(packages.find(QStringLiteral("PKG_COT09900.so")), nullptr);
        EXPECT_EQ(Application->MainForm(), mainForm);
        // Nothing was loaded and this loader's callback is empty, so the forms are destroyed by
        // hand before Finalization.
        Application->DestroyForms();
    }
    Forms::Finalization();
}
