/*
 * Drives the client and employee pickers of the filter dialog with simulated clicks against a
 * temporary SQLite database. A click on a search button reads the table and hands its rows to
 * ChooserRecorder, which notes them and returns the rows to pick. The picked keys end up as a
 * quoted, comma separated list in stClientes or stFunc, and Vd_Parametros takes the client list
 * from there into Filtro. Those lists are globals that outlive the dialog, so SetUp empties them
 * after creating it.
 */
#include "Cli_Cot09901.h"
#include "CompanyDatabase.h"
#include "Forms.h"
#include "Pesqlista.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TdtmDBGeral.h"
#include "TfrmFiltroConsCHT.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the user at the list: records what it was shown, picks the
// configured rows (or cancels).
class ChooserRecorder : public Pesqlista::ListChooser
{
public:
    // Registers itself for its own lifetime. The destructor sets the chooser to null whatever was
    // registered, so two recorders must not overlap.
    ChooserRecorder() { Pesqlista::SetListChooser(this); }
    ~ChooserRecorder() override { Pesqlista::SetListChooser(nullptr); }

    // The answer has three meanings: nullopt cancels, an empty list confirms with nothing picked,
    // and row numbers pick those rows. Captions pile up over the calls, so their count tells how
    // often the list was opened, while the other records hold just the latest call.
    std::optional<QList<int>> Pick(TDataSource &source, const QString &caption, const QList<int> &preselected) override
    {
        captions << caption;
        lastPreselected = preselected;
        shownKeys.clear();
        TDataSet &set = *source.DataSet();
        // The first field is taken as the key, so the data set must have at least one field.
        for (int row = 0; row < set.RecordCount(); ++row)
            shownKeys << set.Fields().front()->AsStringAt(row).toQString();
        shownLabels.clear();
        shownTexts.clear();
        for (TField *field : set.Fields())
            if (field->Visible()) {
                // Texts are collected field by field, not row by row. They are the display texts,
                // which may be cut, while shownKeys holds the stored values.
                shownLabels << field->DisplayLabel();
                for (int row = 0; row < set.RecordCount(); ++row)
                    shownTexts << field->DisplayTextAt(row);
            }
        return answer;
    }

    // Starts as nullopt, so a test that sets no answer cancels the list.
    std::optional<QList<int>> answer;
    QStringList captions, shownKeys, shownLabels, shownTexts;
    QList<int> lastPreselected;
};

// Binds the values to the question marks in order. A failed statement throws with its SQL and the
// driver's text, so a broken setup ends the test instead of leaving it to run on wrong data.
void exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        throw std::runtime_error((sql + ": " + query.lastError().text()).toStdString());
}

class Pickers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept as a member because the unreachable database test has to go back to these settings.
        settings = {QStringLiteral("sqlite"), folder.filePath(QStringLiteral("company.db")), {}, 0, {}, {}};
        // The fixture's own named connection lets a test change the tables while the dialog is
        // open.
        database = CompanyDatabase::open(settings, QStringLiteral("fixture"), CompanyDatabase::Access::Create);
        CompanyDatabase::createSchema(database);
        // Registration numbers sort otherwise than the codes.
        addClient("C1", "30.000.000/0001-00", "Gama");
        addClient("C2", "10.000.000/0001-00", "Alfa");
        // The apostrophe in the key must come out doubled in the quoted list, as 'D''Ávila'.
        addClient("D'Ávila", "20.000.000/0001-00", "D'Ávila & Cia");
        // F2 goes in before F1, so a list in insertion order would differ from one in code order.
        exec(database, "INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC) VALUES ('F2', 'Bruno'), ('F1', 'Ana')");
        Initialize();
        // No pointer is kept: tests find the data module again through Application, under the name
        // dtmDBGeral.
        new TdtmDBGeral(Application, settings);
        Application->CreateForm(Cli_Cot09901::frmFiltroConsCHT);
        dialog = Cli_Cot09901::frmFiltroConsCHT;
        dialog->Show();
        // Qt gives keyboard focus to widgets of the active window, so the dialog is made active
        // before any input.
        QApplication::setActiveWindow(dialog->Widget());
        Cli_Cot09901::stClientes.Clear();
        Cli_Cot09901::stFunc.Clear();
    }
    void TearDown() override
    {
        // The order matters: the forms go first, and the database handle is released before
        // removeDatabase, because Qt warns about a connection that is still in use when it is
        // removed.
        Application->DestroyForms();
        Finalize();
        database = {};
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    // Stores the one name as both trade name and company name, with the type fixed to 'J'.
    void addClient(const char *code, const char *registration, const char *name)
    {
        exec(database, "INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, IDTPIJURCLIE) VALUES (?, ?, ?, ?, 'J')",
             {QString::fromUtf8(code), QString::fromUtf8(registration), QString::fromUtf8(name), QString::fromUtf8(name)});
    }
    // Clicks near the top left corner, since the centre of a wide radio button can lie outside the
    // part that reacts to the mouse.
    static void click(TControl *control) { QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, QPoint(5, 5)); }

    QTemporaryDir folder;
    DatabaseSettings settings;
    QSqlDatabase database;
    // Not owned here; it must not be used once TearDown has destroyed the forms.
    TfrmFiltroConsCHT *dialog = nullptr;
    MessageRecorder messages;
    ChooserRecorder chooser;
};

} // namespace

TEST_F(Pickers, ListEnablesItsGroupsSearchButtonOnlyAndAllDisablesIt)
{
    EXPECT_FALSE(dialog->btpClientes->Enabled());
    EXPECT_FALSE(dialog->btpFunc->Enabled());
    click(dialog->rbtListaClientes);
    EXPECT_TRUE(dialog->btpClientes->Enabled());
    EXPECT_FALSE(dialog->btpFunc->Enabled());
    click(dialog->rbtTodosClientes);
    // The second click hits a button that is already checked and must change nothing.
    click(dialog->rbtTodosClientes);
    EXPECT_FALSE(dialog->btpClientes->Enabled());
    // Switching between the two choices alone must not open the query.
    EXPECT_FALSE(dialog->qryClientes->Active());
}

TEST_F(Pickers, ClientListIsReadAfreshInRegistrationOrderAndThePickLandsInStClientes)
{
    click(dialog->rbtListaClientes);
    // Rows count in registration order: C2 (10...), D'Ávila (20...), C1 (30...). Rows 0 and 1 are
    // therefore C2 and D'Ávila, although C1 was inserted first.
    chooser.answer = QList<int>{0, 1};
    click(dialog->btpClientes);
    EXPECT_EQ(chooser.captions, QStringList{"Clientes"});
    EXPECT_EQ(chooser.shownKeys, (QStringList{"C2", "D'Ávila", "C1"}));
    EXPECT_EQ(chooser.shownLabels, (QStringList{"Código", "Nome Fantasia", "Razão Social", "Inscrição"}));
    EXPECT_EQ(Cli_Cot09901::stClientes, AnsiString("'C2','D''Ávila'"));
    EXPECT_TRUE(dialog->qryClientes->Active());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();

    // The lowest registration number puts C0 in row 0 and moves the earlier picks from rows 0 and
    // 1 to rows 1 and 2. The preselection must therefore follow the keys and not the old row
    // numbers.
    addClient("C0", "00.000.000/0001-00", "Novo");
    chooser.answer = std::nullopt; // cancelled: the earlier pick stays
    click(dialog->btpClientes);
    EXPECT_EQ(chooser.shownKeys.first(), QStringLiteral("C0"));
    EXPECT_EQ(chooser.lastPreselected, (QList<int>{1, 2}));
    EXPECT_EQ(Cli_Cot09901::stClientes, AnsiString("'C2','D''Ávila'"));

    // All, then List again: the pick is still there for the check.
    click(dialog->rbtTodosClientes);
    click(dialog->rbtListaClientes);
    EXPECT_TRUE(dialog->btpClientes->Enabled());
    QTest::keyClicks(dialog->depCHTInicial->LineEdit(), QStringLiteral("01012024"));
    QTest::keyClicks(dialog->depCHTFinal->LineEdit(), QStringLiteral("02012024"));
    dialog->Vd_Parametros();
    EXPECT_EQ(Cli_Cot09901::Filtro.Clientes, AnsiString("'C2','D''Ávila'"));
}

TEST_F(Pickers, EmployeeListIsInCodeOrderUnderItsOwnCaption)
{
    click(dialog->rbtListaFunc);
    // Row 1 of F1, F2 is F2. The client list must stay empty, as each picker writes to its own
    // global.
    chooser.answer = QList<int>{1};
    click(dialog->btpFunc);
    EXPECT_EQ(chooser.captions, QStringList{QString::fromUtf8("Funcionários")});
    EXPECT_EQ(chooser.shownKeys, (QStringList{"F1", "F2"}));
    EXPECT_EQ(Cli_Cot09901::stFunc, AnsiString("'F2'"));
    EXPECT_TRUE(Cli_Cot09901::stClientes.IsEmpty());
}

TEST_F(Pickers, AnEmptyTableShowsTheCataloguesMessageNotTheButtons)
{
    exec(database, "DELETE FROM CLIENTE");
    click(dialog->rbtListaClientes);
    click(dialog->btpClientes);
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8("Não ha clientes cadastrado.")});
    // No caption recorded means the chooser was never called for the empty table.
    EXPECT_TRUE(chooser.captions.isEmpty()) << chooser.shownKeys.join(',').toStdString();
    EXPECT_TRUE(Cli_Cot09901::stClientes.IsEmpty());
}

TEST_F(Pickers, AnUnreachableDatabaseIsReportedAndTheNextClickTriesAgain)
{
    // SQLite creates a missing file but not a missing directory, so opening this path fails.
    static_cast<TdtmDBGeral *>(Application->FindComponent("dtmDBGeral"))
        ->SetDatabase({QStringLiteral("sqlite"), folder.filePath(QStringLiteral("missing/dir/x.db")), {}, 0, {}, {}});
    click(dialog->rbtListaClientes);
    click(dialog->btpClientes);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(chooser.captions.isEmpty());
    EXPECT_FALSE(dialog->qryClientes->Active());
    // List stays chosen and its button enabled, so the user can retry without touching the radio
    // buttons.
    EXPECT_TRUE(dialog->rbtListaClientes->Checked());
    EXPECT_TRUE(dialog->btpClientes->Enabled());

    static_cast<TdtmDBGeral *>(Application->FindComponent("dtmDBGeral"))->SetDatabase(settings);
    // An engaged but empty list: the user confirms without picking, which differs from cancelling.
    chooser.answer = QList<int>{};
    click(dialog->btpClientes);
    EXPECT_EQ(chooser.captions.size(), 1);
    EXPECT_TRUE(Cli_Cot09901::stClientes.IsEmpty()) << "nothing picked";
}

TEST_F(Pickers, TextsLongerThanTheirFieldsAreCutInTheListAndTheKeysStayExact)
{
    const QString longName = QString::fromUtf8("Ótica ") + QString(54, QLatin1Char('x')); // 60, for a field of 50
    const QString longCode = QStringLiteral("C-0000000000000000000000"); // 24, for a field of 21
    // The all-zero registration number sorts this client first, so row 0 below is the long one.
    exec(database, "INSERT INTO CLIENTE (CDCLIENTE, NRINSJURCLIE, NMFANTCLIE, NMRAZSOCCLIE, IDTPIJURCLIE) VALUES (?, ?, ?, ?, 'J')",
         {longCode, QStringLiteral("00.000.000/0001-00"), longName, longName});
    // 41 characters for a field that shows 40. In code order F3 comes after F1 and F2, hence row 2
    // below.
    exec(database, "INSERT INTO FUNCIONARIO (CDFUNC, NMFUNC) VALUES ('F3', ?)", {QString(41, QLatin1Char('y'))});
    click(dialog->rbtListaClientes);
    chooser.answer = QList<int>{0};
    click(dialog->btpClientes);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    EXPECT_TRUE(chooser.shownTexts.contains(longName.left(50)));
    EXPECT_FALSE(chooser.shownTexts.contains(longName));
    // The key keeps all 24 characters; a cut key would match no client.
    EXPECT_EQ(Cli_Cot09901::stClientes, AnsiString(QStringLiteral("'%1'").arg(longCode)));

    click(dialog->rbtListaFunc);
    chooser.answer = QList<int>{2};
    click(dialog->btpFunc);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    EXPECT_TRUE(chooser.shownTexts.contains(QString(40, QLatin1Char('y'))));
    EXPECT_EQ(Cli_Cot09901::stFunc, AnsiString("'F3'"));
}

TEST_F(Pickers, ATableEmptiedSinceThePickLeavesNothingPickedForTheCheckToSend)
{
    click(dialog->rbtListaClientes);
    chooser.answer = QList<int>{0};
    click(dialog->btpClientes);
    ASSERT_FALSE(Cli_Cot09901::stClientes.IsEmpty());
    exec(database, "DELETE FROM CLIENTE");
    // The second click finds no rows and must drop the earlier pick, or the check would send a
    // client that is gone.
    click(dialog->btpClientes);
    EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8("Não ha clientes cadastrado.")});
    EXPECT_TRUE(Cli_Cot09901::stClientes.IsEmpty());
    QTest::keyClicks(dialog->depCHTInicial->LineEdit(), QStringLiteral("01012024"));
    QTest::keyClicks(dialog->depCHTFinal->LineEdit(), QStringLiteral("02012024"));
    // Drops the empty table message, so that what remains comes from the check alone.
    messages.texts.clear();
    EXPECT_THROW(dialog->Vd_Parametros(), EAbort);
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("Cliente deve ser informado.")});
}

TEST_F(Pickers, EachListShowsHowManyWerePickedGreyWhileAllIsChosen)
{
    // Folds visibility and caption into one text. isVisible is also false while a parent is
    // hidden, so this relies on SetUp having shown the dialog.
    auto count = [](TLabel *label) { return label->Widget()->isVisible() ? label->Caption() : QStringLiteral("(hidden)"); };
    EXPECT_EQ(count(dialog->lblQtdClientes), QStringLiteral("(hidden)"));
    EXPECT_EQ(count(dialog->lblQtdFunc), QStringLiteral("(hidden)"));
    click(dialog->rbtListaClientes);
    chooser.answer = QList<int>{0, 2};
    click(dialog->btpClientes);
    EXPECT_EQ(count(dialog->lblQtdClientes), QStringLiteral("2 itens"));
    EXPECT_TRUE(dialog->lblQtdClientes->Enabled());
    // A new pick replaces the old one: the count goes from 2 to 1, not to 3, and the wording turns
    // singular.
    chooser.answer = QList<int>{1};
    click(dialog->btpClientes);
    EXPECT_EQ(count(dialog->lblQtdClientes), QStringLiteral("1 item"));
    click(dialog->rbtTodosClientes);
    // Choosing All keeps the count on view and merely disables the label, as the pick itself is
    // kept.
    EXPECT_EQ(count(dialog->lblQtdClientes), QStringLiteral("1 item"));
    EXPECT_FALSE(dialog->lblQtdClientes->Enabled());
    EXPECT_EQ(count(dialog->lblQtdFunc), QStringLiteral("(hidden)"));
    chooser.answer = QList<int>{};
    click(dialog->rbtListaClientes);
    click(dialog->btpClientes);
    EXPECT_EQ(count(dialog->lblQtdClientes), QStringLiteral("(hidden)"));
}
