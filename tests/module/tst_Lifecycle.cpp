/*
 * Runs the module through repeated start, open, close and shut-down, and checks which objects and
 * flags survive each step. State lives in the globals of the two screen units: a pointer to the
 * form and a flag that it was created. Expectations about the dialog sit inside a callback armed
 * before IniProc, because the dialog is modal and is already closed when IniProc returns.
 * Initialize and Finalize are counted, so a test that calls them itself has to leave the count as
 * the fixture's TearDown expects it.
 */
#include "ModuleFixture.h"

#include "AppServer.h"
#include "GerCommon.h"
#include "LibRoutines.h"
#include "QrReports.h"

#include <QApplication>
#include <QSqlDatabase>

#include <atomic>

using Lifecycle = ModuleFixture;

TEST_F(Lifecycle, FirstIniProcCreatesTheScreenShowsItNormalThenTheDialogWithItsDefaults)
{
    // Set inside the callback. Without it the test could pass when the dialog never appears, since
    // the callback's checks would just not run.
    bool sawDialog = false;
    whenDialogShown([&](TfrmFiltroConsCHT &dialog) {
        sawDialog = true;
        // A fatal assertion leaves the lambda and not the test, which is enough to protect the
        // pointer uses that follow in it.
        ASSERT_NE(Cli_Cot09900::frmConsultaCHT, nullptr);
        EXPECT_TRUE(Cli_Cot09900::boIdCriado);
        EXPECT_TRUE(Cli_Cot09900::frmConsultaCHT->IsShowing());
        EXPECT_EQ(Cli_Cot09900::frmConsultaCHT->WindowState(), wsNormal);
        // The wait cursor has to be gone before the dialog takes input, both in the Screen object
        // and in Qt's override stack.
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(Cli_Cot09901::boIdCriado);
        EXPECT_EQ(dialog.Caption(), QStringLiteral("Filtro de Consulta de CHT"));
        EXPECT_EQ(dialog.lblCodTela->Caption(), QStringLiteral("COT09901"));
        EXPECT_TRUE(dialog.rbtTodosClientes->Checked());
        EXPECT_TRUE(dialog.rbtTodosFunc->Checked());
        EXPECT_TRUE(dialog.chbPendente->Checked());
        EXPECT_FALSE(dialog.chbAprovada->Checked() || dialog.chbRealizada->Checked() || dialog.chbNFaturada->Checked());
    });
    IniProc();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(screensOwnedByApplication(), 1);
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT->Caption(), QStringLiteral("Consulta de CHT"));
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT->lblCodTela->Caption(), QStringLiteral("COT09900"));
    // Closed means hidden: the reference stays and the flag is down.
    ASSERT_NE(Cli_Cot09901::frmFiltroConsCHT, nullptr);
    EXPECT_FALSE(Cli_Cot09901::frmFiltroConsCHT->IsShowing());
    EXPECT_FALSE(Cli_Cot09901::boIdCriado);
    // The dialog was closed without confirming, so no query ran and the dataset is still closed.
    EXPECT_FALSE(Cli_Cot09900::frmConsultaCHT->cdsConsultaCHT->Active());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

// The parameter is the state the screen is left in before IniProc is called again.
class LifecycleReopen : public ModuleFixture, public ::testing::WithParamInterface<TWindowState> {};

TEST_P(LifecycleReopen, LaterIniProcShowsTheSameScreenRestoredAndTheDialogAsLeft)
{
    // Ticks a box that is off by default, so finding it ticked later proves that the dialog was
    // kept and not set up anew.
    whenDialogShown([](TfrmFiltroConsCHT &dialog) { dialog.chbAprovada->SetChecked(true); });
    IniProc();
    TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    screen->SetWindowState(GetParam());
    // Makes sure the state was really taken. Otherwise finding wsNormal later would not show that
    // IniProc restored anything.
    ASSERT_EQ(screen->WindowState(), GetParam());

    // Starts as true, the opposite of what is expected, so the check at the end also fails if the
    // callback never ran.
    bool flagWhileShownAgain = true;
    whenDialogShown([&](TfrmFiltroConsCHT &again) {
        EXPECT_EQ(&again, dialog);
        EXPECT_TRUE(again.chbAprovada->Checked());
        EXPECT_EQ(Cli_Cot09900::frmConsultaCHT->WindowState(), wsNormal);
        flagWhileShownAgain = Cli_Cot09901::boIdCriado;
    });
    IniProc();
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT, screen);
    EXPECT_EQ(Cli_Cot09901::frmFiltroConsCHT, dialog);
    EXPECT_EQ(screensOwnedByApplication(), 1);
    // Reopening the hidden dialog does not count as creating it.
    EXPECT_FALSE(flagWhileShownAgain);
}

// wsNormal is included to show that a screen needing no restoring is left as it is.
INSTANTIATE_TEST_SUITE_P(FromState, LifecycleReopen, ::testing::Values(wsMinimized, wsMaximized, wsNormal));

TEST_F(Lifecycle, FilterCommandOpensTheSameDialogInstance)
{
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    // Both ways to the filter, the button's handler and the menu entry, have to lead to the one
    // existing dialog.
    for (auto open : std::initializer_list<std::function<void()>>{
             [] { Cli_Cot09900::frmConsultaCHT->sbtFiltroClick(nullptr); },
             [] { Cli_Cot09900::frmConsultaCHT->mnuFiltrar->Click(); }}) {
        // Reset for each way, so one that opens nothing leaves a null pointer and fails, instead
        // of passing on the previous result.
        TfrmFiltroConsCHT *shown = nullptr;
        whenDialogShown([&](TfrmFiltroConsCHT &d) { shown = &d; });
        open();
        EXPECT_EQ(shown, dialog);
    }
}

TEST_F(Lifecycle, ClosingTheScreenLeavesItAliveForTheNextIniProc)
{
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
    screen->Close();
    EXPECT_FALSE(screen->IsShowing());
    EXPECT_EQ(screensOwnedByApplication(), 1);
    // The check runs while the dialog is up, so it shows that the screen is brought back before
    // the dialog and not after it.
    whenDialogShown([&](TfrmFiltroConsCHT &) { EXPECT_TRUE(screen->IsShowing()); });
    IniProc();
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT, screen);
}

// Goes round twice because creating the screen and showing it again are different paths, and both
// have to leave the focus in the grid.
TEST_F(Lifecycle, TheGridHasTheKeyboardAfterTheDialogAlsoWhenTheScreenIsReopened)
{
    // The window system makes the main window active again when the modal
    // dialog goes; offscreen, the test does.
    auto dialogGone = [this] { QApplication::setActiveWindow(mainForm->Widget()); };
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    dialogGone();
    TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
    EXPECT_EQ(QApplication::focusWidget(), screen->dbgPadrao->Widget());
    screen->Close();
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    dialogGone();
    EXPECT_EQ(QApplication::focusWidget(), screen->dbgPadrao->Widget());
}

TEST_F(Lifecycle, CreatingTheScreenConnectsAndShowingItAgainDoesNot)
{
    // A server that counts its connections: each one asks for the object once.
    struct NoMethods : RemoteObject
    {
        // An empty answer is enough here, since the test counts connections and never looks at a
        // result.
        MethodResult Invoke(CallContext &, const QString &, QList<Variant> &) override { return {}; }
    };
    // Atomic, so the count stays valid even if the server creates its objects on another thread.
    std::atomic<int> connections = 0;
    AppServer server({}, []() -> std::unique_ptr<DatabaseConnection> { return nullptr; });
    // The factory runs when the object is asked for, which makes its call count the number of
    // connections.
    server.registerObject(QStringLiteral("Cot09900.rdmConsultaCHT"), [&connections] {
        ++connections;
        return std::make_unique<NoMethods>();
    });
    server.start();
    // SetUp pointed the module at a port where nothing listens. This has to replace it before
    // IniProc creates the screen, which is when it connects.
    Lumora::SetServerAddress("127.0.0.1", server.port());

    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
    EXPECT_TRUE(screen->netConsultaCHT->Connected());
    EXPECT_EQ(connections, 1);
    screen->Close();
    EXPECT_FALSE(screen->netConsultaCHT->Connected());
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    EXPECT_FALSE(screen->netConsultaCHT->Connected()) << "the next query call connects, not the showing";
    EXPECT_EQ(connections, 1);
    Application->DestroyForms(); // while the server is still there
}

TEST_F(Lifecycle, FailedCreationLeavesTheCursorBusyOpensNoDialogAndIsTriedAgain)
{
    Lumora::SetServerAddress("", 0); // the screen's connection cannot even be set up
    // The exception leaves IniProc before the cursor is set back, hence the hourglass checked
    // next. The pointer and flag stay empty, and that is what makes the next call create the
    // screen instead of showing one.
    EXPECT_THROW(IniProc(), Exception);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT, nullptr);
    EXPECT_FALSE(Cli_Cot09900::boIdCriado);
    EXPECT_EQ(Cli_Cot09901::frmFiltroConsCHT, nullptr);
    EXPECT_EQ(screensOwnedByApplication(), 0);

    Lumora::SetServerAddress("127.0.0.1", unusedPort());
    // With a valid address the second attempt goes all the way, and the cursor left busy by the
    // first is normal again once the dialog is up.
    whenDialogShown([](TfrmFiltroConsCHT &) { EXPECT_EQ(Screen->Cursor(), crDefault); });
    IniProc();
    EXPECT_TRUE(Cli_Cot09900::boIdCriado);
    EXPECT_EQ(screensOwnedByApplication(), 1);
}

TEST_F(Lifecycle, ShutDownActsOnceAtTheLastCallAndLeavesTheScreensAlive)
{
    whenDialogShown([](TfrmFiltroConsCHT &) {});
    IniProc();
    // Fills the globals with recognisable values, so it can be seen at which Finalize they are
    // cleared.
    Cli_Cot09901::Filtro = {"T", "T", "_P_", TDateTime(1.0), TDateTime(2.0)};
    Cli_Cot09901::stClientes = "'C1'";
    Cli_Cot09901::stFunc = "'F1'";
    // SetUp made the count 1 and this makes it 2. The first Finalize brings it to 1 and changes
    // nothing, the second to 0 and shuts down. The last Initialize makes it 1 again for TearDown.
    Initialize(); // a second start-up only counts
    Finalize();
    EXPECT_EQ(Cli_Cot09901::Filtro.Situacao, AnsiString("_P_"));
    EXPECT_EQ(Cli_Cot09901::stClientes, AnsiString("'C1'"));
    EXPECT_FALSE(Cli_Cot09901::boIdCriado);
    EXPECT_TRUE(QrReports::Started() && LibRoutines::Started() && GerCommon::Started());

    // Remembered before the real shut-down, to show that the very same objects are still there
    // after it.
    TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
    TfrmFiltroConsCHT *dialog = Cli_Cot09901::frmFiltroConsCHT;
    Finalize();
    EXPECT_TRUE(Cli_Cot09901::Filtro.Clientes.IsEmpty());
    EXPECT_TRUE(Cli_Cot09901::Filtro.Funcionarios.IsEmpty());
    EXPECT_TRUE(Cli_Cot09901::Filtro.Situacao.IsEmpty());
    EXPECT_TRUE(Cli_Cot09901::stFunc.IsEmpty());
    EXPECT_TRUE(Cli_Cot09901::stClientes.IsEmpty());
    EXPECT_EQ(Cli_Cot09901::Filtro.DtCHTFinal.Val, 2.0); // dates are not strings to release
    EXPECT_FALSE(QrReports::Started() || LibRoutines::Started() || GerCommon::Started());
    EXPECT_EQ(Cli_Cot09900::frmConsultaCHT, screen);
    EXPECT_EQ(Cli_Cot09901::frmFiltroConsCHT, dialog);
    EXPECT_TRUE(screen->IsShowing());
    EXPECT_EQ(screensOwnedByApplication(), 1);
    Initialize(); // balance TearDown's Finalize
}

TEST_F(Lifecycle, UnitTableListsTheScreenUnitsLastFilterDialogFirst)
{
    const PackageInfoTable *table = GetPackageInfoTable();
    // At least two units are needed, because the checks below index back from the end and a
    // smaller count would give a negative index.
    ASSERT_GE(table->UnitCount, 2);
    EXPECT_EQ(table->UnitInfo[table->UnitCount - 2].Init, &Cli_Cot09901::Initialization);
    EXPECT_EQ(table->UnitInfo[table->UnitCount - 1].Init, &Cli_Cot09900::Initialization);
    EXPECT_EQ(table->UnitInfo[table->UnitCount - 1].FInit, &Cli_Cot09900::Finalization);
}
