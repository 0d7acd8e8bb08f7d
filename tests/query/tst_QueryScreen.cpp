/*
 * Drives the CHT query screen as a user and a server reply would and checks what its grid, detail
 * panel, navigator and menus then show. Packets built from test rows go straight into the client
 * data set, so no query has to run. The set's current row ties the controls together: the grid,
 * the bound texts and the navigator buttons follow it, and the grid and the navigator also move
 * it. Expectations are therefore read right after a load or a move, on a screen built afresh for
 * each test.
 */
#include "ChtPacket.h"
#include "Cli_Cot09900.h"
#include "Cli_Cot09901.h"
#include "TfrmFiltroConsCHT.h"
#include "Forms.h"
#include "Lumora.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "TfrmConsultaCHT.h"
#include "WhenModal.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

class QueryScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Initialize();
        // Listening without naming a port makes the system pick a free one. Closing the probe
        // gives it up again, so the screen is pointed at a local port where this test runs no
        // server.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        Lumora::SetServerAddress("127.0.0.1", probe.serverPort());
        probe.close();
        // CreateForm fills the pointer given to it, so screen is null before this line and usable
        // from here on.
        Application->CreateForm(screen);
        screen->Show();
    }
    void TearDown() override
    {
        // The forms go before Finalize, the reverse of the order in SetUp, and screen must not be
        // used after this.
        Application->DestroyForms();
        Finalize();
    }

    // Replaces the whole content of the set through the same packet format the set decodes. An
    // empty list still makes a packet, so the set opens with no rows instead of staying closed.
    void load(const QList<ChtRow> &rows) { screen->cdsConsultaCHT->SetData(Variant(chtPacket(rows))); }
    // The cast is unchecked and the result is used at once, so name must be that of an existing
    // TDBText on the screen.
    QString panelText(const char *name) const
    {
        return static_cast<TDBText *>(screen->FindComponent(QLatin1String(name)))->Caption();
    }

    TfrmConsultaCHT *screen = nullptr;
    MessageRecorder messages;
};

} // namespace

TEST_F(QueryScreen, GridHasItsEightFixedColumnsAndOnlyTheListedOptions)
{
    // One row is needed because the cell widths below are measured on row 0.
    load({ChtRow{}});
    const QStringList fields{"IDSTATUSCHT", "NMFANTCLIE", "NMFUNC", "NMTIPOSERV", "NRSEQUCHT", "DTINCLCHT", "INICIOCSA", "FIMCSA"};
    const QStringList titles{" ", "Cliente", "Funcionário", "Tipo de Serviço", "CHT", "Data CHT", "Inicio CHT", "Fim CHT"};
    // Together 858 pixels, more than the 778 the model test below gives the view, yet visualRect
    // also measures columns that are scrolled out of sight.
    const QList<int> widths{22, 200, 200, 106, 60, 90, 90, 90};
    QTableView *view = screen->dbgPadrao->View();
    // Asserted, not just expected, because the loop indexes eight columns and would run past a
    // shorter list.
    ASSERT_EQ(view->model()->columnCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(screen->dbgPadrao->Columns()[i].fieldName, fields[i]);
        EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        EXPECT_EQ(screen->dbgPadrao->Columns()[i].width, widths[i]);
        // The width is the cell's drawing area; the grid line lies outside it.
        EXPECT_EQ(view->visualRect(view->model()->index(0, i)).width(), widths[i]) << i;
    }
    EXPECT_EQ(screen->dbgPadrao->Options(), (TDBGridOptions{dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                                            dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit}));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    // With equal colours the selected row looks the same when the focus is in another control or
    // window.
    EXPECT_EQ(view->palette().color(QPalette::Inactive, QPalette::Highlight),
              view->palette().color(QPalette::Active, QPalette::Highlight));
}

TEST_F(QueryScreen, FieldsAreDeclaredInOrderWithLabelsSizesAndVisibility)
{
    const auto &fields = screen->cdsConsultaCHT->Fields();
    // Stops here on a wrong count, since the loop pairs fields and fixture columns by position.
    ASSERT_EQ(fields.size(), 21u);
    const auto columns = ChtFixture::columns();
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->FieldName().toUtf8(), columns[int(i)].name);
        // The component name is the set's name followed by the field name, as in
        // cdsConsultaCHTCDFUNC.
        EXPECT_EQ(fields[i]->Name(), QStringLiteral("cdsConsultaCHT") + fields[i]->FieldName());
        // Size is compared for string columns alone; the other kinds are checked by name and
        // order.
        if (columns[int(i)].kind == Wire::DataPacket::ColumnKind::String) {
            EXPECT_EQ(fields[i]->Size(), columns[int(i)].size) << fields[i]->FieldName().toStdString();
        }
    }
    std::set<QString> visible;
    for (TField *f : fields)
        if (f->Visible())
            visible.insert(f->FieldName());
    // IDSTATUSCHT is missing here although the grid shows it as its first column: the grid's
    // columns are a fixed list and do not follow field visibility.
    EXPECT_EQ(visible, (std::set<QString>{"NMFANTCLIE", "NMFUNC", "NRSEQUCHT", "DTINCLCHT", "INICIOCSA", "FIMCSA", "NMTIPOSERV"}));
    EXPECT_EQ(screen->cdsConsultaCHTNRINSJURCLIE->DisplayLabel(), QStringLiteral("Inscrição"));
    EXPECT_EQ(screen->cdsConsultaCHTNRLANCTONF->DisplayLabel(), QStringLiteral("Nº Nota Fiscal"));
    // A field without a label of its own shows its field name.
    EXPECT_EQ(screen->cdsConsultaCHTCDFUNC->DisplayLabel(), QStringLiteral("CDFUNC"));
}

TEST_F(QueryScreen, PanelAndNavigatorTextFollowTheCurrentRow)
{
    ChtRow second;
    second.cliente = "Cliente B";
    // Zero has to appear as 0,00, which tells it from the empty text of a set without rows.
    second.valor = 0;
    second.notaFiscal = "NF2";
    load({ChtRow{}, second});
    EXPECT_EQ(screen->dbtNome->Caption(), QStringLiteral("Cliente A"));
    EXPECT_EQ(panelText("dbtVrFaturar"), QStringLiteral("1.200,50"));
    EXPECT_EQ(panelText("dbtHrNormal"), QStringLiteral("8,00"));
    EXPECT_EQ(panelText("dbtNotaFiscal"), QStringLiteral("NF1"));
    // Moving in the grid moves the current row.
    QTableView *view = screen->dbgPadrao->View();
    // Model rows count from 0 and RecNo from 1, so index row 1 becomes record 2. The column does
    // not matter because whole rows are selected.
    view->setCurrentIndex(view->model()->index(1, 2));
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 2);
    EXPECT_EQ(screen->dbtNome->Caption(), QStringLiteral("Cliente B"));
    EXPECT_EQ(panelText("dbtVrFaturar"), QStringLiteral("0,00"));
    EXPECT_EQ(panelText("dbtNotaFiscal"), QStringLiteral("NF2"));
    // And moving the set moves the grid's selection.
    screen->cdsConsultaCHT->First();
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(QueryScreen, EmptyPacketShowsTitlesOnlyAndEmptyTexts)
{
    load({});
    // Open but without rows is a different state from closed, and the texts must be empty in it
    // too.
    EXPECT_TRUE(screen->cdsConsultaCHT->Active());
    EXPECT_EQ(screen->dbgPadrao->View()->model()->rowCount(), 0);
    EXPECT_TRUE(screen->dbtNome->Caption().isEmpty());
    for (const char *name : {"dbtHrNormal", "dbtHrExtra", "dbtVrFaturar", "dbtNotaFiscal", "dbtInvoice"})
        EXPECT_TRUE(panelText(name).isEmpty()) << name;
}

TEST_F(QueryScreen, DetailPanelHasItsCaptionsAtTheirPlaces)
{
    // One entry pairs a caption with the bound text beside it. Both share top, so a pair is
    // checked to start at the same height.
    struct Expected { const char *caption, *text; int left, top; const char *data; int dataLeft, dataWidth; };
    const Expected expected[] = {
        {"lblHrNormal", "Hr. Normal:", 8, 8, "dbtHrNormal", 105, 281},
        {"lblHrExtra", "Hr. Extra:", 8, 26, "dbtHrExtra", 105, 281},
        {"lblValorFaturar", "Valor a Faturar:", 8, 44, "dbtVrFaturar", 105, 281},
        {"lblNotaFisc", "Nº Nota Fiscal:", 398, 8, "dbtNotaFiscal", 493, 276},
        {"lblInvoice", "Invoice:", 398, 26, "dbtInvoice", 493, 276},
    };
    // The last caption starts at 44 and its text is 13 high, so it ends at 57, inside the 66 of
    // the panel.
    EXPECT_EQ(screen->panCHT->Height(), 66);
    EXPECT_EQ(screen->panCHT->Align(), alBottom);
    for (const Expected &e : expected) {
        auto *caption = static_cast<TLabel *>(screen->FindComponent(QLatin1String(e.caption)));
        auto *data = static_cast<TDBText *>(screen->FindComponent(QLatin1String(e.data)));
        // FindComponent's results are tested before use, so a missing name fails with the
        // caption's name instead of a crash.
        ASSERT_TRUE(caption && data) << e.caption;
        EXPECT_EQ(caption->Caption(), QString::fromUtf8(e.text));
        EXPECT_EQ(QPoint(caption->Left(), caption->Top()), QPoint(e.left, e.top)) << e.caption;
        EXPECT_TRUE(caption->Font().Style & fsBold);
        EXPECT_EQ(QRect(data->Left(), data->Top(), data->Width(), data->Height()), QRect(e.dataLeft, e.top, e.dataWidth, 13));
        EXPECT_EQ(data->Parent(), screen->panCHT);
    }
}

TEST_F(QueryScreen, GridModelPassesTheModelTesterAndReadsOnlyTheRowsItShows)
{
    // Far more rows than fit, so a view that walked the whole model would be plain from the count.
    QList<ChtRow> rows(100000);
    load(rows);
    // Count the rows the view asks for through a transparent proxy.
    struct CountingProxy : QIdentityProxyModel {
        // A set counts a row once however many columns and roles are asked for; it is mutable
        // because data is const.
        mutable std::set<int> rowsRead;
        QVariant data(const QModelIndex &index, int role) const override
        {
            rowsRead.insert(index.row());
            return QIdentityProxyModel::data(index, role);
        }
    } proxy;
    proxy.setSourceModel(screen->dbgPadrao->Model());
    QTableView *view = screen->dbgPadrao->View();
    view->setModel(&proxy);
    view->resize(778, 236);
    view->show();
    // Grabbing paints the view at once, without waiting for the event loop, and painting is what
    // reads the rows.
    view->grab();
    EXPECT_FALSE(proxy.rowsRead.empty());
    // In a view 236 pixels high, 50 rows would have to be under 5 pixels each, so the limit leaves
    // ample room for real row heights.
    EXPECT_LT(proxy.rowsRead.size(), 50u);
    // The proxy is a local object, so the view gets the grid's own model back before the loads
    // that follow.
    view->setModel(screen->dbgPadrao->Model());

    load({ChtRow{}, ChtRow{}});
    // The tester listens while the set shrinks from two rows to one and then to none. In Fatal
    // mode a broken model rule ends the program at once.
    QAbstractItemModelTester tester(screen->dbgPadrao->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    load({ChtRow{}});
    load({});
}

TEST_F(QueryScreen, OutputCommandsAreOnExactlyWhileTheSetHasRows)
{
    // Reads the four states afresh on each call, so one comparison shows which of them is wrong.
    auto outputs = [this] {
        return std::vector<bool>{screen->sbtImprimir->Enabled(), screen->sbtVisualizar->Enabled(),
                                 screen->mnuListagem->Enabled(), screen->mnuConfigImpressora->Enabled()};
    };
    // Nothing is loaded yet, so this covers the closed set, before the open and empty one further
    // down.
    EXPECT_EQ(outputs(), std::vector<bool>(4, false));
    for (auto *item : {screen->mnuIncluir, screen->mnuAlterar, screen->mnuExcluir, screen->mnuCancelar, screen->mnuConfirmar})
        EXPECT_FALSE(item->Enabled());
    load({ChtRow{}});
    EXPECT_EQ(outputs(), std::vector<bool>(4, true));
    load({});
    EXPECT_EQ(outputs(), std::vector<bool>(4, false));
    // Rows are loaded first so that the commands are on and the refused packet has something to
    // switch off.
    load({ChtRow{}, ChtRow{}});
    // A packet the set refuses leaves it closed, which counts as empty.
    EXPECT_THROW(screen->cdsConsultaCHT->SetData(Variant(QByteArray("not a packet"))), Exception);
    EXPECT_FALSE(screen->cdsConsultaCHT->Active());
    EXPECT_EQ(outputs(), std::vector<bool>(4, false));
}

TEST_F(QueryScreen, CtrlLOpensTheFilterDialogFromAnywhereInTheScreen)
{
    Cli_Cot09900::frmConsultaCHT = screen;
    Cli_Cot09901::frmFiltroConsCHT = nullptr; // none opened yet in this process's module
    bool shown = false;
    // The callback is registered before the key press because a modal dialog holds keyClick until
    // it closes, and it is the callback that closes it.
    whenModal<TfrmFiltroConsCHT>(Cli_Cot09901::frmFiltroConsCHT, [&shown](TfrmFiltroConsCHT &dialog) {
        shown = true;
        dialog.Close();
    });
    // Qt matches shortcuts against the active window, so the screen is made active before the key
    // is sent to the grid.
    QApplication::setActiveWindow(screen->Widget());
    screen->dbgPadrao->SetFocus();
    QTest::keyClick(screen->dbgPadrao->View(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(screen->mnuFiltrar->Caption(), QStringLiteral("&Filtrar"));
    EXPECT_EQ(screen->mnuManutencao->Items().back(), screen->mnuFiltrar);
    EXPECT_EQ(screen->mnuLinha4->Caption(), QStringLiteral("-"));
}

TEST_F(QueryScreen, NavigatorMovesTheCurrentRowAndKnowsTheEnds)
{
    ChtRow second, third;
    second.cliente = "Cliente B";
    third.cliente = "Cliente C";
    load({ChtRow{}, second, third});
    // Looks the button up by object name; the result is used unchecked, so the name must exist in
    // the navigator.
    auto button = [this](const char *name) {
        return screen->dbnPadrao->Widget()->findChild<QToolButton *>(QLatin1String(name));
    };
    // Loading puts the set on its first row, where going back is off and going forward is on.
    EXPECT_FALSE(button("nbFirst")->isEnabled());
    EXPECT_FALSE(button("nbPrior")->isEnabled());
    EXPECT_TRUE(button("nbNext")->isEnabled());
    QTest::mouseClick(button("nbNext"), Qt::LeftButton);
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 2);
    EXPECT_EQ(screen->dbtNome->Caption(), QStringLiteral("Cliente B"));
    QTest::mouseClick(button("nbLast"), Qt::LeftButton);
    EXPECT_EQ(screen->dbtNome->Caption(), QStringLiteral("Cliente C"));
    EXPECT_FALSE(button("nbNext")->isEnabled());
    // Record 3 is grid row 2, so the navigator has moved the grid's selection as well.
    EXPECT_EQ(screen->dbgPadrao->View()->currentIndex().row(), 2);
    load({});
    EXPECT_FALSE(button("nbFirst")->isEnabled() || button("nbLast")->isEnabled());
}
