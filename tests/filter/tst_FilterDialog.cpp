/*
 * Tests the filter dialog alone, without a server: its defaults, the checks made on confirming,
 * the checks made on leaving a date, and the keyboard. Vd_Parametros looks at clients, employees,
 * dates and situations in that order, writes each accepted choice to the global Filtro at once,
 * and at the first fault shows a message, moves the focus and throws EAbort. Tests therefore
 * compare three things: the recorded messages, the focused control and how much of Filtro was
 * overwritten. The dialog has to be shown and active, or the focus could not be read.
 */
#include "Cli_Cot09901.h"
#include "Consiste.h"
#include "Forms.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TfrmFiltroConsCHT.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Cli_Cot09901::Filtro;

// A filter with values that no case expects to be written, so a field still holding them was not
// touched by the dialog.
const TFiltro previous{"OLD", "OLD", "_X_", TDateTime(100.0), TDateTime(200.0)};

TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }

// The dialog on its own, shown and active, so the focus can be checked.
class FilterDialog : public ::testing::Test
{
protected:
    // Puts the module's globals back to known values, since they outlive a test: Filtro to
    // previous, and both picked lists to empty.
    void SetUp() override
    {
        Initialize();
        Application->CreateForm(Cli_Cot09901::frmFiltroConsCHT);
        dialog = Cli_Cot09901::frmFiltroConsCHT;
        dialog->Show();
        // Qt reports a focus widget only for the active window, and focused() depends on it.
        QApplication::setActiveWindow(dialog->Widget());
        Filtro = previous;
        Cli_Cot09901::stClientes.Clear();
        Cli_Cot09901::stFunc.Clear();
    }
    void TearDown() override
    {
        Application->DestroyForms();
        Finalize();
    }

    static void type(TDateEditPlus *edit, const char *text) { QTest::keyClicks(edit->LineEdit(), QString::fromLatin1(text)); }
    // The focus may sit on an inner widget without a name, such as the line edit of a date edit.
    // Walking up to the first named parent gives the control the test knows; with no focus the
    // result is empty.
    QString focused() const
    {
        const QWidget *focus = QApplication::focusWidget();
        for (; focus; focus = focus->parentWidget())
            if (!focus->objectName().isEmpty())
                return focus->objectName();
        return {};
    }

    TfrmFiltroConsCHT *dialog = nullptr;
    MessageRecorder messages;
};

// One row of the table. expected is the whole filter after the check, for refused cases too, where
// it mixes new values with those of previous. focus is read only when message is set.
struct CheckCase
{
    const char *name;
    std::function<void(TfrmFiltroConsCHT &)> choose;
    const char *message; // nullptr: the check passes
    const char *focus;
    TFiltro expected;
};

class FilterCheck : public FilterDialog, public ::testing::WithParamInterface<CheckCase> {};

// The keys go straight to each edit without moving the focus, so no check for leaving an edit runs
// while a case is set up. An empty text types nothing and leaves the edit empty.
void dates(TfrmFiltroConsCHT &d, const char *from, const char *to)
{
    QTest::keyClicks(d.depCHTInicial->LineEdit(), QString::fromLatin1(from));
    QTest::keyClicks(d.depCHTFinal->LineEdit(), QString::fromLatin1(to));
}

// Sets all four boxes, so a case does not depend on chbPendente being checked by default. The
// order matches the order of the codes in the result: P, A, R, N.
void situations(TfrmFiltroConsCHT &d, bool p, bool a, bool r, bool n)
{
    d.chbPendente->SetChecked(p);
    d.chbAprovada->SetChecked(a);
    d.chbRealizada->SetChecked(r);
    d.chbNFaturada->SetChecked(n);
}

} // namespace

TEST_P(FilterCheck, ChecksInOrderAndWritesEachAcceptedChoice)
{
    const CheckCase &c = GetParam();
    c.choose(*dialog);
    // Exactly one message is expected, so a check that went on after the first fault would fail
    // here.
    if (c.message) {
        EXPECT_THROW(dialog->Vd_Parametros(), EAbort);
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(focused(), QLatin1String(c.focus));
    } else {
        EXPECT_NO_THROW(dialog->Vd_Parametros());
        EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString() << " ["
                                              << dialog->depCHTInicial->Text().toStdString() << "]";
    }
    // Compared after a refusal as well: this is what shows which choices were accepted before the
    // check stopped.
    EXPECT_EQ(Filtro.Clientes, c.expected.Clientes);
    EXPECT_EQ(Filtro.Funcionarios, c.expected.Funcionarios);
    EXPECT_EQ(Filtro.Situacao, c.expected.Situacao);
    EXPECT_EQ(Filtro.DtCHTInicial, c.expected.DtCHTInicial);
    EXPECT_EQ(Filtro.DtCHTFinal, c.expected.DtCHTFinal);
}

// The refused cases pin the order by what is left in Filtro. With no employee picked, clients is
// already "T" and the rest is old. With no last date, day(11) is written and the last date stays
// at 200. With the 12th before the 11th both dates are written, as the range is compared after
// them, and "_X_" stays because situations come last. Checked boxes become codes between single
// underscores: approved and not billed give "_A_N_".
INSTANTIATE_TEST_SUITE_P(Table, FilterCheck, ::testing::Values(
    CheckCase{"defaults", [](auto &d) { dates(d, "11032024", "14032024"); }, nullptr, nullptr,
              {"T", "T", "_P_", day(11), day(14)}},
    CheckCase{"allSituations", [](auto &d) { dates(d, "11032024", "11032024"); situations(d, true, true, true, true); },
              nullptr, nullptr, {"T", "T", "_P_A_R_N_", day(11), day(11)}},
    CheckCase{"approvedAndNotBilled", [](auto &d) { dates(d, "11032024", "12032024"); situations(d, false, true, false, true); },
              nullptr, nullptr, {"T", "T", "_A_N_", day(11), day(12)}},
    CheckCase{"billedOnly", [](auto &d) { dates(d, "11032024", "12032024"); situations(d, false, false, true, false); },
              nullptr, nullptr, {"T", "T", "_R_", day(11), day(12)}},
    CheckCase{"pickedLists", [](auto &d) {
                  // Fills the picked lists directly, as a pick would leave them. They reach the
                  // filter unchanged, quotes included.
                  Cli_Cot09901::stClientes = "'C1','C2'";
                  Cli_Cot09901::stFunc = "'F1'";
                  d.rbtListaClientes->SetChecked(true);
                  d.rbtListaFunc->SetChecked(true);
                  dates(d, "11032024", "12032024");
              }, nullptr, nullptr, {"'C1','C2'", "'F1'", "_P_", day(11), day(12)}},
    CheckCase{"allAgainAfterAPick", [](auto &d) {
                  // A client was picked, but the radio button decides: with "all" checked again
                  // the filter gets "T", not 'C1'.
                  Cli_Cot09901::stClientes = "'C1'";
                  d.rbtListaClientes->SetChecked(true);
                  d.rbtTodosClientes->SetChecked(true);
                  dates(d, "11032024", "12032024");
              }, nullptr, nullptr, {"T", "T", "_P_", day(11), day(12)}},
    CheckCase{"lastDayBeforeFirst", [](auto &d) { dates(d, "12032024", "11032024"); situations(d, false, false, false, false); },
              "Data de CHT inválida. Data inicial deve ser menor ou igual à data final.", "depCHTInicial",
              {"T", "T", "_X_", day(12), day(11)}},
    CheckCase{"bothListsEmpty", [](auto &d) { d.rbtListaClientes->SetChecked(true); d.rbtListaFunc->SetChecked(true); },
              "Cliente deve ser informado.", "rbtListaClientes", previous},
    CheckCase{"clientListEmptyWithEverythingElseWrong", [](auto &d) {
                  // The dates are empty and no situation is checked, yet only the client is
                  // reported and Filtro stays as it was.
                  d.rbtListaClientes->SetChecked(true);
                  situations(d, false, false, false, false);
              }, "Cliente deve ser informado.", "rbtListaClientes", previous},
    CheckCase{"employeeListEmpty", [](auto &d) { d.rbtListaFunc->SetChecked(true); },
              "Funcionário deve ser informado.", "rbtListaFunc", {"T", "OLD", "_X_", TDateTime(100.0), TDateTime(200.0)}},
    CheckCase{"noFirstDate", [](auto &d) { dates(d, "", "12032024"); },
              "Data inicial deve ser informada.", "depCHTInicial", {"T", "T", "_X_", TDateTime(100.0), TDateTime(200.0)}},
    CheckCase{"noLastDate", [](auto &d) { dates(d, "11032024", ""); },
              "Data final deve ser informada.", "depCHTFinal", {"T", "T", "_X_", day(11), TDateTime(200.0)}},
    CheckCase{"noSituation", [](auto &d) { dates(d, "11032024", "12032024"); situations(d, false, false, false, false); },
              "Situação deve ser informada.", "chbPendente", {"T", "T", "_X_", day(11), day(12)}}),
    [](const auto &info) { return std::string(info.param.name); });

// With these defaults a user has only the two dates left to fill in. An edit without a date gives
// a default TDateTime, and the client area has a fixed expected size.
TEST_F(FilterDialog, OpensWithItsDefaults)
{
    EXPECT_TRUE(dialog->rbtTodosClientes->Checked() && dialog->rbtTodosFunc->Checked());
    EXPECT_TRUE(Consiste::EmptyString(dialog->depCHTInicial->Text()));
    EXPECT_TRUE(Consiste::EmptyString(dialog->depCHTFinal->Text()));
    EXPECT_TRUE(dialog->chbPendente->Checked());
    EXPECT_FALSE(dialog->chbAprovada->Checked() || dialog->chbRealizada->Checked() || dialog->chbNFaturada->Checked());
    EXPECT_EQ(dialog->depCHTInicial->GetDate(), TDateTime());
    EXPECT_EQ(dialog->ClientWidget()->size(), QSize(394, 179));
}

// The range is checked when the focus leaves the pair of dates, not when it moves from one to the
// other, so the user can correct the second date before being told.
TEST_F(FilterDialog, LeavingTheDateGroupChecksTheRangeAndMovingInsideItDoesNot)
{
    type(dialog->depCHTInicial, "12032024");
    dialog->depCHTInicial->SetFocus();
    type(dialog->depCHTFinal, "11032024");
    dialog->depCHTFinal->SetFocus(); // inside the group: no range check
    EXPECT_TRUE(messages.texts.isEmpty());
    // The first move out of the group. The 12th is after the 11th, so the message appears and the
    // focus is taken back to the first date.
    dialog->chbAprovada->SetFocus();
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(
                                  "Data de CHT inválida. Data inicial deve ser menor ou igual à data final.")});
    EXPECT_EQ(focused(), QStringLiteral("depCHTInicial"));

    messages.texts.clear();
    // Cleared first, since the edit still holds the old date. The 12th in both edits is a valid
    // range of one day.
    dialog->depCHTFinal->SetText(QString());
    type(dialog->depCHTFinal, "12032024");
    dialog->depCHTFinal->SetFocus();
    dialog->chbAprovada->SetFocus();
    EXPECT_TRUE(messages.texts.isEmpty()) << "equal dates pass";
}

// Unlike the range, the text of a single edit is checked even when the focus stays within the
// group. February has no 31st, so the move to the last date is refused and the focus goes back.
TEST_F(FilterDialog, LeavingADateEditWithNoDateReportsIt)
{
    dialog->depCHTInicial->SetFocus();
    type(dialog->depCHTInicial, "31022024");
    dialog->depCHTFinal->SetFocus();
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8("\"31/02/2024\" não é uma data válida.")});
    EXPECT_EQ(focused(), QStringLiteral("depCHTInicial"));
}

// Clients and employees pass with their defaults, so the first date is the first fault. No
// animation event means that no query was started.
TEST_F(FilterDialog, ConfirmingWithEmptyDatesReportsAndCallsNothing)
{
    BusyRecorder busy;
    QTest::mouseClick(dialog->sbtConfirma->Widget(), Qt::LeftButton);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Data inicial deve ser informada.")});
    EXPECT_TRUE(busy.events.isEmpty());
    EXPECT_TRUE(dialog->IsShowing());
    EXPECT_EQ(focused(), QStringLiteral("depCHTInicial"));
}

// An entry has the form key|text, and Msg finds the text by its key. The size is asserted first,
// so that the loop cannot index past the end.
TEST_F(FilterDialog, CatalogueHoldsTheTenEntriesInOrder)
{
    const QStringList keys{"Clientes", "Cli_NC", "Funcionarios", "Func_NC", "DataCHT_Inv",
                           "Cli_Inf", "Func_Inf", "DtCHTInicial_Inf", "DtCHTFinal_Inf", "Sit_Inf"};
    ASSERT_EQ(dialog->msgPadrao->Messages().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(dialog->msgPadrao->Messages()[i].startsWith(keys[i] + QLatin1Char('|'))) << i;
    EXPECT_EQ(dialog->msgPadrao->Msg("Cli_NC").toQString(), QString::fromUtf8("Não ha clientes cadastrado."));
}

TEST_F(FilterDialog, ConfirmingWithTwoFaultsShowsOnlyTheFirstWithTheFocusOnItsControl)
{
    // "Lista" without a pick, and a last date before the first, confirmed
    // with the focus still in the last date: the confirm button takes none.
    BusyRecorder busy;
    dialog->rbtListaClientes->SetChecked(true);
    dialog->depCHTInicial->SetFocus();
    type(dialog->depCHTInicial, "12032024");
    dialog->depCHTFinal->SetFocus();
    type(dialog->depCHTFinal, "11032024");
    // The faulty range must not be reported as well, although the message moves the focus out of
    // the date group to the client button: a move made by the dialog itself does not count as
    // leaving the group.
    QTest::mouseClick(dialog->sbtConfirma->Widget(), Qt::LeftButton);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Cliente deve ser informado.")});
    EXPECT_EQ(focused(), QStringLiteral("rbtListaClientes"));
    EXPECT_TRUE(busy.events.isEmpty());

    // Leaving the date group by the user's own move still checks the range.
    messages.texts.clear();
    dialog->depCHTFinal->SetFocus();
    dialog->chbAprovada->SetFocus();
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(
                                  "Data de CHT inválida. Data inicial deve ser menor ou igual à data final.")});
}

// The parameter is the text typed as first date.
class ImpossibleFirstDate : public FilterDialog, public ::testing::WithParamInterface<const char *> {};

// The focus is still in the edit when the button is clicked, so the check for leaving it has not
// run and the text reaches the confirmation unchecked. It must then count as no date, with one
// message and the old value kept in Filtro.
TEST_P(ImpossibleFirstDate, IsRefusedLikeAnEmptyOneWhenConfirmedWithoutLeavingTheEdit)
{
    BusyRecorder busy;
    // A valid last date leaves the first one as the only fault.
    type(dialog->depCHTFinal, "14032025");
    dialog->depCHTInicial->SetFocus();
    type(dialog->depCHTInicial, GetParam());
    QTest::mouseClick(dialog->sbtConfirma->Widget(), Qt::LeftButton);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Data inicial deve ser informada.")});
    EXPECT_EQ(focused(), QStringLiteral("depCHTInicial"));
    EXPECT_TRUE(busy.events.isEmpty());
    EXPECT_EQ(Filtro.DtCHTInicial, previous.DtCHTInicial);
}

// Four ways of not being a date: 31 February, a year one digit short, day and month zero, and
// month 13.
INSTANTIATE_TEST_SUITE_P(Texts, ImpossibleFirstDate, ::testing::Values("31022025", "1103202", "00002025", "11132025"));

// Confirming with empty dates gives a known message, so its appearance shows that Enter reached
// the confirmation. The second half runs the dialog modally to see how Esc ends it.
TEST_F(FilterDialog, EnterConfirmsFromAnyControlAndEscClosesWithoutConfirming)
{
    for (QWidget *at : {static_cast<QWidget *>(dialog->depCHTFinal->LineEdit()), dialog->chbAprovada->Widget(),
                        dialog->rbtTodosFunc->Widget()}) {
        messages.texts.clear();
        // Needed in each round, because the refusal before it moved the focus to the first date.
        at->setFocus();
        QTest::keyClick(at, Qt::Key_Return);
        EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Data inicial deve ser informada.")}) << at->objectName().toStdString();
    }
    messages.texts.clear();
    // Qt has separate codes for the main Return key and the Enter key of the keypad, so both are
    // tried.
    QTest::keyClick(dialog->depCHTInicial->LineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(messages.texts.size(), 1);

    // SetUp has already shown the dialog; it is hidden so that ShowModal can open it afresh.
    dialog->Hide();
    // Queued beforehand, because ShowModal blocks: the keys are sent from within its event loop.
    // The typed date is valid, so an unchanged Filtro afterwards means that Esc discarded it.
    QTimer::singleShot(0, [this] {
        type(dialog->depCHTInicial, "01012024");
        QTest::keyClick(dialog->depCHTInicial->LineEdit(), Qt::Key_Escape);
    });
    // Ends the wait where Esc left the dialog open.
    QTimer::singleShot(5000, dialog->Widget(), [this] { dialog->SetModalResult(mrOk); });
    // The fallback timer ends the dialog with mrOk, so an Esc that did nothing fails here instead
    // of hanging.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_FALSE(dialog->IsShowing());
    EXPECT_EQ(Filtro.DtCHTInicial, previous.DtCHTInicial);
}
