/*
 * Drives the CHT query screen with real mouse clicks against a real server and checks what the
 * user would see. A test puts its choices in the shared Cli_Cot09901::Filtro, clicks the verify
 * button, then reads the rows in cdsConsultaCHT, the recorded messages and the recorded start and
 * stop of the busy animation. The fixture runs each parameterised test on SQLite and on
 * PostgreSQL, with the server in its own process; one further test uses an in-process AppServer
 * with a fixed reply. The server must be running before its port is handed to
 * Lumora::SetServerAddress, and the forms must be destroyed before Finalize.
 */
#include "AppServer.h"
#include "AppServerProcess.h"
#include "ChtFixture.h"
#include "Cli_Cot09900.h"
#include "Cli_Cot09901.h"
#include "ConsultaCHT.h"
#include "CompanyTestDatabase.h"
#include "Forms.h"
#include "Lumora.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TfrmConsultaCHT.h"
#include "TfrmFiltroConsCHT.h"
#include "TfrmPrincipal.h"
#include "WhenModal.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using Kind = CompanyTestDatabase::Kind;

namespace {

TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }

// The query screen as IniProc leaves it, talking to a real appserver over a
// small database made for the test.
class ConsultaCHTCall : public ::testing::TestWithParam<Kind>
{
protected:
    // Goes from the outside in: database, server process on that database, application, main form,
    // then the query form. The port exists only once the server object is made, so the address is
    // set after it.
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the test body does not run and database stays
        // null.
        if (const QString reason = CompanyTestDatabase::unavailableReason(GetParam()); !reason.isEmpty())
            GTEST_SKIP() << reason.toStdString();
        database = std::make_unique<CompanyTestDatabase>(GetParam());
        server = std::make_unique<AppServerProcess>(database->serverArguments());
        Initialize();
        Application->CreateForm(mainForm);
        mainForm->Show();
        Lumora::SetServerAddress("127.0.0.1", server->port());
        Application->CreateForm(Cli_Cot09900::frmConsultaCHT);
        Cli_Cot09900::boIdCriado = true;
        screen = Cli_Cot09900::frmConsultaCHT;
        screen->Show();
        // The filter is a module global and outlives a test. Without this reset the test of an
        // unconfirmed filter could find the choices of an earlier one.
        Cli_Cot09901::Filtro = {};
        Cli_Cot09901::frmFiltroConsCHT = nullptr; // as after loading the module afresh
    }

    // GoogleTest calls this after a skipped SetUp too. A null database then means Initialize was
    // never reached, so there is nothing to undo.
    void TearDown() override
    {
        if (!database)
            return;
        Application->DestroyForms();
        Finalize();
    }

    // Clicks the button's widget instead of calling its handler, so the user's path is tested. The
    // call is over when this returns, and the tests read rows and messages right after it.
    void verify() { QTest::mouseClick(screen->sbtVerificar->Widget(), Qt::LeftButton); }

    // Reads the numbers by row index and keeps the row order, so comparing with a list checks the
    // sorting as well as the selection.
    QStringList loadedCHTs() const
    {
        QStringList numbers;
        for (int row = 0; row < screen->cdsConsultaCHT->RecordCount(); ++row)
            numbers << screen->cdsConsultaCHTNRSEQUCHT->AsStringAt(row).toQString();
        return numbers;
    }

    // Fills the whole filter as a confirmed dialog would: "T" selects all clients or employees,
    // otherwise a list of quoted keys, and situation codes stand between underscores, as in
    // "_P_A_". The two ints are days of March 2024, both included.
    static void setFiltro(const char *clientes, const char *funcionarios, const char *situacao, int from, int to)
    {
        Cli_Cot09901::Filtro = {AnsiString(clientes), AnsiString(funcionarios), AnsiString(situacao), day(from), day(to)};
    }

    // Declared before server, so it is destroyed after it: the server object goes first and its
    // database is still there until then.
    std::unique_ptr<CompanyTestDatabase> database;
    std::unique_ptr<AppServerProcess> server;
    TfrmPrincipal *mainForm = nullptr;
    TfrmConsultaCHT *screen = nullptr;
    MessageRecorder messages;
    BusyRecorder busy;
};

} // namespace

// Runs on the empty filter left by SetUp. The animation must start and stop even for a refused
// query, and the refusal must leave the filter empty and the set closed.
TEST_P(ConsultaCHTCall, VerifyBeforeAnyConfirmationIsRefusedWithAClearMessage)
{
    verify();
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(
                                  "Parâmetros da consulta não informados. Confirme o filtro da consulta antes de verificar.")});
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
    EXPECT_EQ(busy.lastForm, mainForm);
    EXPECT_FALSE(screen->cdsConsultaCHT->Active());
    EXPECT_TRUE(Cli_Cot09901::Filtro.Clientes.IsEmpty());
    EXPECT_EQ(Cli_Cot09901::Filtro.DtCHTInicial.Val, 0.0);
}

// Of the CHTs from the 11th to the 14th only the pending ones are expected, and the commands for
// printing, preview and listing become available because rows were loaded.
TEST_P(ConsultaCHTCall, DefaultsSelectThePendingCHTsInOrderAndEnableTheOutputCommands)
{
    setFiltro("T", "T", "_P_", 11, 14);
    verify();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    EXPECT_EQ(loadedCHTs(), (QStringList{"00001", "00003", "00006"}));
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
    EXPECT_EQ(screen->dbtNome->Caption(), QString::fromUtf8("Alfa Serviços"));
    EXPECT_TRUE(screen->sbtImprimir->Enabled() && screen->sbtVisualizar->Enabled());
    EXPECT_TRUE(screen->mnuListagem->Enabled() && screen->mnuConfigImpressora->Enabled());
    // Passed by reference, the arguments come back as they went.
    EXPECT_EQ(Cli_Cot09901::Filtro.Situacao, AnsiString("_P_"));
    EXPECT_EQ(Cli_Cot09901::Filtro.DtCHTFinal, day(14));
}

// The lists are written as the filter holds them, with a quote inside a key doubled. The expected
// numbers are in the order of the rows, which is not the order of the numbers: 00006 comes before
// 00005 in the first case.
struct KeyCase { const char *name, *clientes, *funcionarios, *situacao; QStringList expected; };


TEST_P(ConsultaCHTCall, KeyListsSelectExactlyTheNamedKeys)
{
    // Each quoted text must be read as one key. 'D''Ávila' is the key D'Ávila and finds 00003,
    // while 'x'' OR ''1''=''1' is the single key x' OR '1'='1, which no client has, so no row is
    // expected.
    const KeyCase cases[] = {
        {"list", "'C1','C2'", "T", "_P_A_R_N_", {"00001", "00002", "00004", "00006", "00005"}},
        {"quoteInKey", "'D''Ávila'", "T", "_P_", {"00003"}},
        {"employees", "T", "'F2'", "_P_A_R_N_", {"00004", "00003", "00005"}},
        {"injectionIsOneKey", "'x'' OR ''1''=''1'", "T", "_P_A_R_N_", {}},
        {"commentIsOneKey", "'C1'') OR 1=1 --'", "T", "_P_A_R_N_", {}},
        {"situations", "T", "T", "_A_N_", {"00002", "00005"}},
    };
    for (const KeyCase &c : cases) {
        // The cases share one screen and one recorder, so a message left from one case would be
        // blamed on the next.
        messages.texts.clear();
        setFiltro(c.clientes, c.funcionarios, c.situacao, 11, 14);
        verify();
        EXPECT_TRUE(messages.texts.isEmpty()) << c.name << ": " << messages.texts.join('\n').toStdString();
        EXPECT_EQ(loadedCHTs(), c.expected) << c.name;
        // A query without rows still opens the set; what changes is that printing is disabled.
        // This also shows that the rows of the case before were replaced.
        EXPECT_TRUE(screen->cdsConsultaCHT->Active()) << c.name;
        EXPECT_EQ(screen->sbtImprimir->Enabled(), !c.expected.isEmpty()) << c.name;
    }
}

// Loads three rows, then makes two calls fail in different ways: the server rejects the unknown
// situation "_X_", then the server is gone. Messages are not cleared in between, so their count
// goes from 1 to 2, and the three rows must survive both.
TEST_P(ConsultaCHTCall, ServerErrorAndLostServerStopTheAnimationAndKeepThePreviousRows)
{
    setFiltro("T", "T", "_P_", 11, 14);
    verify();
    ASSERT_EQ(loadedCHTs().size(), 3);

    setFiltro("T", "T", "_X_", 11, 14);
    busy.events.clear();
    verify();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.last().startsWith(QStringLiteral("O argumento Situacao"))) << messages.texts.last().toStdString();
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
    EXPECT_EQ(loadedCHTs().size(), 3);

    // Asserted, because with the server still running the next query would succeed and the checks
    // below would say nothing about a lost connection.
    ASSERT_TRUE(server->terminate());
    setFiltro("T", "T", "_P_", 11, 11);
    busy.events.clear();
    verify();
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(messages.texts.last().contains(QStringLiteral("servidor de aplicação"))) << messages.texts.last().toStdString();
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
    EXPECT_EQ(loadedCHTs().size(), 3);
}

// A registration of 25 code points, one outside the Basic Multilingual Plane
// at the 20th: the server cuts it to the field's 20, the client counts the
// same 20 and the field holds 20 characters, that one as a question mark.
TEST_P(ConsultaCHTCall, TextWithACharacterOutsideTheBmpFitsItsFieldEndToEnd)
{
    // The character after the 19 ones takes two UTF-16 units, so a cut at 20 units would split it
    // in half, while a cut at 20 code points keeps it whole.
    const QString registration = QString(19, u'1') + QString::fromUtf8("\U0001F600") + QStringLiteral("2345");
    database->addClient(QStringLiteral("C4"), registration, QStringLiteral("Delta"));
    // The 20th lies outside the 11th to 14th used by the other tests, and the new client has just
    // this CHT, so exactly one row is expected.
    database->addChtOf(QStringLiteral("C4"), QStringLiteral("00041"), QDate(2024, 3, 20));
    setFiltro("'C4'", "T", "_P_", 20, 20);
    verify();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    ASSERT_EQ(loadedCHTs(), QStringList{"00041"});
    EXPECT_EQ(screen->cdsConsultaCHTNRINSJURCLIE->AsStringAt(0), AnsiString(QString(19, u'1') + u'?'));
}

// The 12th has no pending CHT in the first database, and the marker row falls on that day in the
// second. The same filter therefore gives nothing or 99999, which tells which server answered.
TEST_P(ConsultaCHTCall, ClosedScreenReconnectsAtTheNextCallWithTheAddressReadAnew)
{
    setFiltro("T", "T", "_P_", 12, 12);
    verify();
    EXPECT_TRUE(loadedCHTs().isEmpty());
    EXPECT_TRUE(screen->netConsultaCHT->Connected());
    screen->Close();
    EXPECT_FALSE(screen->netConsultaCHT->Connected());

    CompanyTestDatabase other(GetParam());
    other.addMarkerRow(QStringLiteral("99999"));
    AppServerProcess otherServer(other.serverArguments());
    // The screen is disconnected at this point. The new address takes effect when the next call
    // connects again.
    Lumora::SetServerAddress("127.0.0.1", otherServer.port());
    verify();
    EXPECT_EQ(loadedCHTs(), QStringList{"99999"});
    EXPECT_TRUE(screen->netConsultaCHT->Connected());
    EXPECT_EQ(screen->netConsultaCHT->Port(), otherServer.port());
}

// Tells two outcomes apart that both show no rows: an empty answer leaves the set open, a packet
// that does not fit the set's fields leaves it closed.
TEST_P(ConsultaCHTCall, EmptyResultOpensTheSetEmptyAndARefusedPacketLeavesItClosed)
{
    setFiltro("T", "T", "_P_", 1, 2);
    verify();
    EXPECT_TRUE(screen->cdsConsultaCHT->Active());
    EXPECT_TRUE(screen->cdsConsultaCHT->IsEmpty());
    EXPECT_FALSE(screen->sbtImprimir->Enabled());

    // A set that wants a column the server does not send refuses the packet.
    TClientDataSet strict(nullptr);
    auto *extra = new TStringField(&strict);
    extra->SetFieldName(QStringLiteral("CDINEXISTENTE"));
    setFiltro("T", "T", "_P_", 11, 14);
    busy.events.clear();
    // Calls Executa directly, so the exception reaches the test instead of becoming a message on
    // the screen.
    ConsultaCHT::SetTarget(screen->netConsultaCHT, &strict);
    EXPECT_THROW(ConsultaCHT::Executa(Cli_Cot09901::Filtro), Exception);
    // The target is shared state, and strict ends with this test, so the screen's own set is put
    // back before anything else can use the target.
    ConsultaCHT::SetTarget(screen->netConsultaCHT, screen->cdsConsultaCHT);
    EXPECT_FALSE(strict.Active());
    EXPECT_EQ(strict.RecordCount(), 0);
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
}

// The generator turns the parameter into the test name's suffix. A kind that is not available here
// is skipped in SetUp, not left out of this list.
INSTANTIATE_TEST_SUITE_P(Backends, ConsultaCHTCall, ::testing::Values(Kind::SQLite, Kind::PostgreSQL),
                         [](const auto &info) { return info.param == Kind::SQLite ? "SQLite" : "PostgreSQL"; });

namespace {

// A server object of the right name whose reply is no data packet.
class NoPacketObject : public RemoteObject
{
public:
    // Answers any method with a plain number. The call itself succeeds, so it is the client that
    // has to notice that the reply holds no data packet.
    MethodResult Invoke(CallContext &, const QString &, QList<Variant> &) override { return Variant(42); }
};

} // namespace

// Needs no database: the rows come from a fixture packet and the stub only supplies the bad reply.
// The three rows loaded beforehand must still be there after it.
TEST(ConsultaCHTReply, ARejectedReplyStopsTheAnimationAndKeepsThePreviousRows)
{
    AppServer stub({}, {}, LogLevel::Warning);
    stub.registerObject(QStringLiteral("Cot09900.rdmConsultaCHT"), [] { return std::make_unique<NoPacketObject>(); });
    stub.start();
    Initialize();
    {
        MessageRecorder messages;
        BusyRecorder busy;
        TfrmPrincipal *mainForm = nullptr;
        Application->CreateForm(mainForm);
        Lumora::SetServerAddress("127.0.0.1", stub.port());
        Application->CreateForm(Cli_Cot09900::frmConsultaCHT);
        TfrmConsultaCHT *screen = Cli_Cot09900::frmConsultaCHT;
        screen->cdsConsultaCHT->SetData(Variant(ChtFixture::packet(3)));
        QTest::mouseClick(screen->sbtVerificar->Widget(), Qt::LeftButton);
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(
                                      "Resposta inválida do servidor de aplicação: a resposta não contém um pacote de dados.")});
        EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
        EXPECT_EQ(screen->cdsConsultaCHT->RecordCount(), 3);
    }
    Application->DestroyForms();
    Finalize();
    stub.stop();
}

namespace {

// Types digits with the day first, so "11032024" is 11 March 2024.
void typeDates(TfrmFiltroConsCHT &dialog, const char *from, const char *to)
{
    QTest::keyClicks(dialog.depCHTInicial->LineEdit(), QString::fromLatin1(from));
    QTest::keyClicks(dialog.depCHTFinal->LineEdit(), QString::fromLatin1(to));
}

} // namespace

TEST_P(ConsultaCHTCall, ConfirmationLoadsTheRowsAndClosesTheDialog)
{
    bool closedByConfirming = false;
    // Must be set up before CriaFiltroConsCHT, which does not return until the dialog closes. The
    // callback runs while the dialog is open, and results are carried out through captured
    // variables.
    whenModal<TfrmFiltroConsCHT>(Cli_Cot09901::frmFiltroConsCHT, [&](TfrmFiltroConsCHT &dialog) {
        typeDates(dialog, "11032024", "14032024");
        QTest::mouseClick(dialog.sbtConfirma->Widget(), Qt::LeftButton);
        closedByConfirming = dialog.ModalResult() != mrNone;
        // Without this a refused confirmation would leave the modal dialog open and the test
        // waiting for ever.
        if (!closedByConfirming)
            dialog.Close();
    });
    Cli_Cot09901::CriaFiltroConsCHT();
    EXPECT_TRUE(closedByConfirming) << messages.texts.join('\n').toStdString();
    EXPECT_EQ(loadedCHTs(), (QStringList{"00001", "00003", "00006"}));
    EXPECT_EQ(Cli_Cot09901::Filtro.Situacao, AnsiString("_P_"));
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop"}));
}

TEST_P(ConsultaCHTCall, AFailedQueryKeepsTheDialogOpenAndConfirmingAgainRepeatsIt)
{
    // Kept outside the callback, so the second server lives on after the dialog has closed.
    std::unique_ptr<AppServerProcess> restarted;
    QStringList trace;
    whenModal<TfrmFiltroConsCHT>(Cli_Cot09901::frmFiltroConsCHT, [&](TfrmFiltroConsCHT &dialog) {
        typeDates(dialog, "11032024", "14032024");
        // Stops the server after the dates are typed, so confirming passes the dialog's checks and
        // fails in the query. The retry uses a new server on the same database, with its port set
        // anew, and types nothing again.
        server->terminate();
        QTest::mouseClick(dialog.sbtConfirma->Widget(), Qt::LeftButton);
        trace << (dialog.ModalResult() == mrNone ? "open after failure" : "closed after failure");
        restarted = std::make_unique<AppServerProcess>(database->serverArguments());
        Lumora::SetServerAddress("127.0.0.1", restarted->port());
        QTest::mouseClick(dialog.sbtConfirma->Widget(), Qt::LeftButton);
        trace << (dialog.ModalResult() == mrNone ? "open after retry" : "closed after retry");
        if (dialog.ModalResult() == mrNone)
            dialog.Close();
    });
    Cli_Cot09901::CriaFiltroConsCHT();
    // The modal result tells the states apart: mrNone means still open. One message but two start
    // and stop pairs show that both clicks ran a query and the second one succeeded.
    EXPECT_EQ(trace, (QStringList{"open after failure", "closed after retry"}));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts.first().contains(QStringLiteral("servidor de aplicação")));
    EXPECT_EQ(busy.events, (QStringList{"start 6", "stop", "start 6", "stop"}));
    EXPECT_EQ(loadedCHTs().size(), 3);
}
