/*
 * Loads prepared rows straight into the screen's dataset and checks what is made of them: the
 * totals line under the grid, the summary page, the PDF listing, the exported files, sorting and
 * searching. The usual path is load, which hands a packet to the dataset, and then a look at the
 * live widgets or at a file read back through OutputReaders. Most expectations rest on the five
 * rows of knownRows, so a change there moves sums, row numbers and sort orders in several tests.
 * The screen is created directly and not through IniProc, so no filter dialog appears and the
 * filter values are set by hand.
 */
#include "ChtPacket.h"
#include "ChtTotals.h"
#include "Cli_Cot09901.h"
#include "FileDialogs.h"
#include "Forms.h"
#include "GridExport.h"
#include "Listing.h"
#include "Lumora.h"
#include "OutputReaders.h"
#include "Pkg_Cot09900.h"
#include "ProgressRecorder.h"
#include "Recorders.h"
#include "ResumoCHT.h"
#include "TfrmConsultaCHT.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Sets the fields that matter for sums and grouping. Dates, number, invoice and service type keep
// the defaults of ChtRow, so they are equal in all rows.
ChtRow row(const char *cliente, const char *cdCliente, const char *funcionario, const char *cdFunc, const char *status,
           const char *normal, const char *extra, std::optional<double> valor)
{
    ChtRow r;
    r.cliente = cliente;
    r.cdCliente = cdCliente;
    r.funcionario = funcionario;
    r.cdFunc = cdFunc;
    r.status = status;
    r.horasNormais = normal;
    r.horasExtras = extra;
    r.valor = valor;
    return r;
}

// Known sums: 5 CHTs, 26:45 normal and 03:15 extra hours, 3.500,25 to bill.
QList<ChtRow> knownRows()
{
    // Each situation appears and "P" twice. Names with and without an accent, a missing amount and
    // an amount of zero are included because sorting, searching and adding up treat them
    // differently.
    return {row("Zeta Ltda", "C3", "Ana", "F1", "P", "08:00", "01:00", 1000.0),
            row("Álvaro & Cia", "C1", "Bruno", "F2", "A", "04:30", "00:00", 500.25),
            row("Álvaro & Cia", "C1", "Ana", "F1", "R", "06:15", "02:15", 2000.0),
            row("Beta", "C2", "Bruno", "F2", "N", "08:00", "00:00", std::nullopt),
            row("Beta", "C2", "Carla", "F3", "P", "00:00", "00:00", 0.0)};
}

class Outputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Initialize();
        // No server is needed, since the rows are put into the dataset directly.
        Lumora::SetServerAddress("127.0.0.1", 1);
        Application->CreateForm(screen);
        screen->Show();
        Cli_Cot09901::Filtro = TFiltro{"'C1','C2'", "T", "_P_A_R_N_", TDateTime::fromDate(QDate(2025, 1, 1)),
                                       TDateTime::fromDate(QDate(2025, 12, 31))};
    }
    void TearDown() override
    {
        // A chooser set by a test holds references to that test's local variables, so it must not
        // outlive the test.
        FileDialogs::SetSaveChooser({});
        Application->DestroyForms();
        Finalize();
    }
    void load(const QList<ChtRow> &rows) { screen->cdsConsultaCHT->SetData(Variant(chtPacket(rows))); }
    // Gives an empty text both when the label does not exist and when it is hidden. Visibility is
    // asked relative to the grid, so it does not depend on the window being shown.
    QString footer() const
    {
        const QLabel *label = screen->dbgPadrao->View()->findChild<QLabel *>(QStringLiteral("GridFooter"));
        return label && label->isVisibleTo(screen->dbgPadrao->View()) ? label->text() : QString();
    }

    // Created through Application and destroyed by DestroyForms, so the test never deletes it.
    TfrmConsultaCHT *screen = nullptr;
    MessageRecorder messages;
    ProgressRecorder progress;
    QTemporaryDir folder;
};

QStringList categories(QChartView *view)
{
    // The bars lie horizontally, so the names stand on the vertical axis. A chart without data has
    // no such axis and gives an empty list.
    const auto axes = view->chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? QStringList() : static_cast<QBarCategoryAxis *>(axes.front())->categories();
}

// The set number picks the bars of one colour: in the hours chart 0 is normal and 1 is extra
// hours. The chart must have a series, so this is not to be called after an empty load.
QList<qreal> barValues(QChartView *view, int set)
{
    auto *series = static_cast<QAbstractBarSeries *>(view->chart()->series().front());
    QList<qreal> values;
    for (int i = 0; i < series->barSets()[set]->count(); ++i)
        values.append(series->barSets()[set]->at(i));
    return values;
}

} // namespace

TEST_F(Outputs, TotalsUnderTheGridFollowEveryLoad)
{
    // Before the first load there is no totals line. That differs from a load without rows, which
    // shows zeros at the end of this test.
    EXPECT_TRUE(footer().isEmpty());
    load(knownRows());
    EXPECT_EQ(footer(), QStringLiteral("5 CHTs   Hr. Normal: 26:45   Hr. Extra: 03:15   Valor a Faturar: 3.500,25"));
    const ChtTotals &totals = screen->Totals();
    // The array follows the order P, A, R, N. Times are kept as minutes, so the 02:15 extra hours
    // of the "R" row are 2 * 60 + 15 = 135.
    EXPECT_EQ(totals.bySituation[0].count, 2); // P
    EXPECT_EQ(totals.bySituation[0].normalMinutes, 8 * 60);
    EXPECT_DOUBLE_EQ(totals.bySituation[1].amount, 500.25); // A
    EXPECT_EQ(totals.bySituation[2].extraMinutes, 135);      // R
    EXPECT_EQ(totals.bySituation[3].count, 1);               // N
    // With hours written as decimals the totals keep that notation, and the empty extra hours
    // count as 0,00. A single row also takes the singular "CHT".
    load({row("Um", "C9", "Ana", "F1", "P", "8,50", "", -100.0)});
    EXPECT_EQ(footer(), QStringLiteral("1 CHT   Hr. Normal: 8,50   Hr. Extra: 0,00   Valor a Faturar: -100,00"));
    // Hours that cannot be read don't stop the totals. The row is counted in the note at the end
    // of the line.
    load({row("Um", "C9", "Ana", "F1", "P", "oito", "01:00", 1.0)});
    EXPECT_TRUE(footer().endsWith(QStringLiteral("(1 sem horas legíveis)"))) << footer().toStdString();
    load({});
    EXPECT_EQ(footer(), QStringLiteral("0 CHTs   Hr. Normal: 00:00   Hr. Extra: 00:00   Valor a Faturar: 0,00"));
    // The totals take no room of the layout: they stand inside the grid, in
    // the line of its horizontal scroll bar.
    const QLabel *label = screen->dbgPadrao->View()->findChild<QLabel *>(QStringLiteral("GridFooter"));
    ASSERT_TRUE(label);
    // Maps the label's lower edge into the grid's coordinates, to show that it does not stick out
    // below.
    EXPECT_LE(label->mapTo(screen->dbgPadrao->View(), QPoint(0, label->height())).y(), screen->dbgPadrao->View()->height());
}

// The page takes no tab, which would take the grid's designed height: the
// Resumo command turns to it and back, with the grid's keyboard back after.
TEST_F(Outputs, TheResumoCommandTurnsToThePageAndBackWithNoTabRow)
{
    QTabWidget *pages = screen->pgcPadrao->TabWidget();
    EXPECT_FALSE(pages->tabBar()->isVisible());
    EXPECT_EQ(screen->pgcPadrao->ActivePage(), screen->tshPadrao);
    // Shortcuts work in the active window, so the screen is activated before the key is sent.
    QApplication::setActiveWindow(screen->Widget());
    QTest::keyClick(screen->dbgPadrao->View(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(screen->pgcPadrao->ActivePage(), screen->tshResumo);
    EXPECT_TRUE(screen->mnuResumo->Checked());
    // The same command turns back. Its check mark has to follow the page in both directions.
    screen->mnuResumo->Click();
    EXPECT_EQ(screen->pgcPadrao->ActivePage(), screen->tshPadrao);
    EXPECT_FALSE(screen->mnuResumo->Checked());
    EXPECT_EQ(QApplication::focusWidget(), screen->dbgPadrao->Widget());
    EXPECT_FALSE(pages->tabBar()->isVisible());
}

TEST_F(Outputs, ResumoShowsTheSituationsAndTheLargestClientsAndEmployees)
{
    EXPECT_EQ(screen->pgcPadrao->TabWidget()->tabText(1), QStringLiteral("Resumo"));
    QList<ChtRow> rows = knownRows();
    // Twelve more clients of one hour each: the ten largest and "Outros".
    for (int i = 0; i < 12; ++i)
        rows << row(qPrintable(QStringLiteral("Cliente %1").arg(i, 2, 10, QLatin1Char('0'))),
                    qPrintable(QStringLiteral("K%1").arg(i)), "Ana", "F1", "A", "01:00", "00:00", 10.0 + i);
    load(rows);
    QTableWidget *table = screen->Resumo()->Situations();
    ASSERT_EQ(table->rowCount(), 5);
    // The added rows are all approved: 1 + 12 = 13 CHTs, 04:30 + 12:00 = 16:30 and 500,25 + 186 =
    // 686,25. The total row grows by the same 12 CHTs, 12 hours and 186.
    const QStringList expected[] = {{"Não Aprovada", "2", "08:00", "01:00", "1.000,00"},
                                    {"Aprovada", "13", "16:30", "00:00", "686,25"},
                                    {"Faturada", "1", "06:15", "02:15", "2.000,00"},
                                    {"Não Faturada", "1", "08:00", "00:00", "0,00"},
                                    {"Total", "17", "38:45", "03:15", "3.686,25"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(table->item(r, c)->text(), expected[r][c]) << r << "," << c;
    EXPECT_FALSE(table->item(0, 0)->icon().isNull());

    QChartView *hours = screen->Resumo()->Chart("chvHorasCliente");
    const QStringList names = categories(hours);
    ASSERT_EQ(names.size(), 11);
    // Bottom-up: "Outros" at the bottom, the largest at the top.
    EXPECT_EQ(names.front(), QStringLiteral("Outros"));
    EXPECT_EQ(names.back(), QStringLiteral("Álvaro & Cia"));
    // Bars are in hours, not minutes: 04:30 + 06:15 = 10:45, shown as 10.75, and 02:15 as 2.25.
    EXPECT_DOUBLE_EQ(barValues(hours, 0).back(), 10.75);  // normal hours of Álvaro & Cia
    EXPECT_DOUBLE_EQ(barValues(hours, 1).back(), 2.25);   // its extra hours
    EXPECT_DOUBLE_EQ(barValues(hours, 0).front(), 5.0);   // Outros: the five clients left
    QChartView *amount = screen->Resumo()->Chart("chvValorFuncionario");
    // Ordered by amount from the bottom up: Carla 0, Bruno 500,25, Ana 1000 + 2000 + 186. With
    // three employees nothing is left over, so there is no "Outros".
    EXPECT_EQ(categories(amount), (QStringList{QStringLiteral("Carla"), QStringLiteral("Bruno"), QStringLiteral("Ana")}));
    EXPECT_DOUBLE_EQ(barValues(amount, 0).back(), 3000.0 + 186.0);
    // An empty load leaves a single row in the table and no names in the chart, so nothing of the
    // previous load remains.
    load({});
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(categories(hours).isEmpty());
}

TEST_F(Outputs, TheListingShowsSituationsInWordsAndLightsTheFilterAndTheSums)
{
    load(knownRows());
    const Listing listing(screen->OutputDocument(), Listing::DefaultPageLayout());
    const QString pdf = folder.filePath(QStringLiteral("listagem.pdf"));
    ASSERT_EQ(GridExport::WritePdf(listing, pdf), GridExport::Outcome::Written);
    // The file is read back as text, so the check covers what a reader of the PDF finds and not
    // what the listing meant to write.
    const QString text = OutputReaders::PdfText(pdf);
    for (const char *expected : {"Consulta de CHT – COT09900", "Página 1 de 1", "Clientes (2): Álvaro & Cia, Beta",
                                 "Funcionários: todos", "Período: de 01/01/2025 a 31/12/2025",
                                 "Situações: Não Aprovada, Aprovada, Faturada, Não Faturada", "Situação", "Hr. Normal",
                                 "Valor a Faturar", "Não Faturada", "Totais", "26:45", "3.500,25", "500,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains(QStringLiteral("Nº Nota Fiscal"))) << "the files carry it, the listing does not";
    // The lights are drawn in their colours (the reader smooths the scaled
    // pictures, hence the tolerance).
    const QImage page = OutputReaders::PdfPage(pdf, 1, 150).convertToFormat(QImage::Format_RGB32);
    // Adds the differences of the three channels and accepts less than 60. A pixel of (240, 240,
    // 20) differs from the yellow by 15 + 15 + 20 = 50 and counts, while white differs by 255 and
    // does not.
    auto near = [](QRgb pixel, QRgb colour) {
        return std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour))
                   + std::abs(qBlue(pixel) - qBlue(colour)) < 60;
    };
    int yellow = 0, green = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            yellow += near(page.pixel(x, y), qRgb(255, 255, 0));
            green += near(page.pixel(x, y), qRgb(96, 224, 0));
        }
    // Lower limits and not exact counts, because smoothing decides how many pixels keep their
    // colour.
    EXPECT_GT(yellow, 20);
    EXPECT_GT(green, 10);
}

TEST_F(Outputs, TheFilesCarryEveryColumnFromTheOperationsMenu)
{
    // The export entries are disabled until something has been loaded.
    for (TMenuItem *item : {screen->mnuExportarPDF, screen->mnuExportarCSV, screen->mnuExportarXLSX})
        EXPECT_FALSE(item->Enabled());
    load(knownRows());
    for (TMenuItem *item : {screen->mnuExportarPDF, screen->mnuExportarCSV, screen->mnuExportarXLSX})
        EXPECT_TRUE(item->Enabled());
    QString asked;
    // Answers in place of the save dialog with a name that has no extension. The files are found
    // below as consulta.csv and consulta.xlsx, so the export has added it.
    FileDialogs::SetSaveChooser([&](const QString &, const QString &suggested, const QString &) {
        asked = suggested;
        return folder.filePath(QStringLiteral("consulta"));
    });
    screen->mnuExportarCSV->Click();
    EXPECT_TRUE(asked.endsWith(QStringLiteral(".csv")));
    // The file is read in a lambda called on the spot. If it cannot be opened the result is empty,
    // and the line count below fails.
    const QList<QStringList> lines = OutputReaders::Csv([&] {
        QFile file(folder.filePath(QStringLiteral("consulta.csv")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    // One title line and the five rows. The CSV has no totals line.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], (QStringList{"Situação", "Cliente", "Funcionário", "Tipo de Serviço", "CHT", "Data CHT", "Inicio CHT",
                                     "Fim CHT", "Hr. Normal", "Hr. Extra", "Valor a Faturar", "Nº Nota Fiscal", "Invoice"}));
    // The amount is written without a thousands separator, 1000,00, unlike the 1.000,00 on screen.
    // The times come from the fractions in ChtRow: 0.375 * 24 = 9 and 0.75 * 24 = 18.
    EXPECT_EQ(lines[1], (QStringList{"Não Aprovada", "Zeta Ltda", "Ana", "Consultoria", "00001", "18/12/2025",
                                     "18/12/2025 09:00:00", "18/12/2025 18:00:00", "08:00", "01:00", "1000,00", "NF1", "INV1"}));
    screen->mnuExportarXLSX->Click();
    const QJsonDocument sheet = OutputReaders::Xlsx(folder.filePath(QStringLiteral("consulta.xlsx")));
    // Row 0 holds the titles and rows 1 to 5 the data, so the totals are in row 6. Columns count
    // from 0 too, which makes 8 the normal hours and 10 the amount.
    const QJsonArray totals = sheet[QStringLiteral("rows")][6].toArray();
    EXPECT_EQ(totals[0][QStringLiteral("value")][QStringLiteral("text")].toString(), QStringLiteral("Total (5 CHTs)"));
    // Hours are stored as a duration: 26:45 is 1605 minutes, or 96300 seconds.
    EXPECT_DOUBLE_EQ(totals[8][QStringLiteral("value")][QStringLiteral("seconds")].toDouble(), (26 * 60 + 45) * 60.0);
    EXPECT_DOUBLE_EQ(totals[10][QStringLiteral("value")][QStringLiteral("number")].toDouble(), 3500.25);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(u'\n').toStdString();
}

TEST_F(Outputs, ClickingATitleSortsAndTheCurrentRowStaysCurrent)
{
    load(knownRows());
    // Watches the model through every sort and load, and aborts the run if it breaks Qt's rules
    // for signals and indexes.
    QAbstractItemModelTester tester(screen->dbgPadrao->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTableView *view = screen->dbgPadrao->View();
    QHeaderView *header = view->horizontalHeader();
    // Record numbers start at 1. This row is the only one with status "R", so the status alone
    // identifies it after each sort.
    screen->cdsConsultaCHT->SetRecNo(3); // the billed CHT of Álvaro & Cia with Ana
    // Clicks the middle of the title, away from the edges, where a press would resize the column.
    // The position is taken from the header, so it holds for any column width.
    auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    auto clients = [&] {
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            names << view->model()->index(r, 1).data().toString();
        return names;
    };
    // -1 means that no column carries an arrow.
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    clickTitle(1);
    // "Á" sorts with "A". By plain character codes it would come after "Z".
    EXPECT_EQ(clients(), (QStringList{"Álvaro & Cia", "Álvaro & Cia", "Beta", "Beta", "Zeta Ltda"}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(screen->cdsConsultaCHTIDSTATUSCHT->AsString(), AnsiString("R"));
    // The view counts rows from 0 and the dataset from 1, hence the difference of one.
    EXPECT_EQ(view->currentIndex().row(), screen->cdsConsultaCHT->RecNo() - 1);
    clickTitle(1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(clients().front(), QStringLiteral("Zeta Ltda"));
    EXPECT_EQ(screen->cdsConsultaCHTIDSTATUSCHT->AsString(), AnsiString("R"));
    // The status column sorts by the situation's word.
    clickTitle(0);
    // By word "Aprovada" comes first of the four. By letter the first would also be "A", but the
    // following order would differ.
    EXPECT_EQ(screen->cdsConsultaCHTIDSTATUSCHT->DisplayTextAt(0), QStringLiteral("Aprovada"));
    // A new load comes in the server's order, with no arrow.
    load(knownRows());
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    EXPECT_EQ(clients().front(), QStringLiteral("Zeta Ltda"));
    EXPECT_EQ(clients()[1], QStringLiteral("Álvaro & Cia"));
}

TEST_F(Outputs, CtrlFFindsTextInTheVisibleColumnsAndMovesToTheNextMatch)
{
    load(knownRows());
    QTableView *view = screen->dbgPadrao->View();
    QApplication::setActiveWindow(screen->Widget());
    screen->dbgPadrao->SetFocus();
    // The search line is looked up after the shortcut, because it is the shortcut that brings it
    // up.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto *line = view->findChild<QLineEdit *>(QStringLiteral("edtLocalizar"));
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->isVisible());
    // The search runs while typing and ignores case and accents, so "alvaro" already stands on
    // record 2 before Return is pressed.
    QTest::keyClicks(line, QStringLiteral("alvaro"));
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 2);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 3);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 2); // wrapped round
    // Shift reverses the direction. There are two matches, so going back from the first wraps
    // round to record 3.
    QTest::keyClick(line, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 3);
    // The situation's word is found in the status column, accents or not.
    line->clear();
    QTest::keyClicks(line, QStringLiteral("nao faturada"));
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 4);
    // A hidden column is not looked at; nothing found says so.
    line->clear();
    // Every row has "NF1" by default, but in a column the grid does not show. The current record
    // therefore stays at 4, and the tool tip carries the notice.
    QTest::keyClicks(line, QStringLiteral("NF1"));
    EXPECT_EQ(screen->cdsConsultaCHT->RecNo(), 4);
    EXPECT_FALSE(line->toolTip().isEmpty());
    // Escape closes the search and has to give the keyboard back to the grid, or the arrow keys
    // would go nowhere.
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(view->hasFocus());
}
