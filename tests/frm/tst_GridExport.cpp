/*
 * Writes documents from OutputFixture to a temporary folder as CSV, XLSX and PDF, then reads the
 * CSV and XLSX files back through OutputReaders to compare contents. The PDF writer is exercised
 * here for cancelling and failing alone. ProgressRecorder notes the progress the writers report
 * and can cancel them, and the folder listing shows what each run left behind.
 */
#include "GridExport.h"
#include "Listing.h"
#include "OutputFixture.h"
#include "OutputReaders.h"
#include "ProgressRecorder.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GridExportTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return folder.filePath(QLatin1String(name)); }
    // Hidden files are listed too, so a leftover temporary file breaks the comparisons with the
    // expected names.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder;
    OutputFixture fixture;
    ProgressRecorder progress;
};

// A file that cannot be opened reads as empty, so it shows up as a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Row 0 holds the titles, so data row n of the fixture is row n + 1 here. A cell that is not there
// gives an empty object, whose values read as null.
QJsonObject cell(const QJsonDocument &sheet, int row, int column)
{
    return sheet[QStringLiteral("rows")][row][column].toObject();
}

} // namespace

// Quotes are needed for a separator, a quote, a CR or LF, or a space at the edge; accents and
// empty texts go out bare. A quote inside is doubled, so diz "oi" becomes "diz ""oi""".
TEST(CsvField, QuotesOnlyWhatAReaderWouldSplitAndDoublesQuotes)
{
    struct Case { const char *text, *field; };
    const Case cases[] = {
        {"simples", "simples"},
        {"", ""},
        {"a;b", "\"a;b\""},
        {"diz \"oi\"", "\"diz \"\"oi\"\"\""},
        {"duas\nlinhas", "\"duas\nlinhas\""},
        {"cr\r", "\"cr\r\""},
        {" borda", "\" borda\""},
        {"ação", "ação"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GridExport::CsvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.field)) << c.text;
}

TEST_F(GridExportTest, CsvReadsBackAsTheShownTextsWithNumbersAsSpreadsheetsParseThem)
{
    fixture.loadAwkward();
    ASSERT_EQ(GridExport::WriteCsv(fixture.document(), path("saida.csv")), GridExport::Outcome::Written);
    const QByteArray bytes = readAll(path("saida.csv"));
    // The UTF-8 byte order mark lets spreadsheets recognise the encoding, and the lines end in
    // CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFNome;Data;Valor;Horas\r\n"));
    const QList<QStringList> lines = OutputReaders::Csv(bytes);
    // Amounts lose the thousands separator of the display format but keep two decimals, so 1234.56
    // reads 1234,56. A date at midnight shows no time. The formula-like text gets a leading
    // apostrophe, while the negative amount and "-1:15" do not.
    const QList<QStringList> expected = {
        {"Nome", "Data", "Valor", "Horas"},
        {"Aspas \"duplas\" e 'simples'", "02/01/2024 12:00:00", "1234,56", "08:30"},
        {"ponto;e;vírgula", "01/01/2024", "-1200,50", "-1:15"},
        {"linha\nquebrada\r\ncom CRLF", "31/12/2023 23:59:00", "0,00", "0:00"},
        {"Acentuação: ção, ü, ñ, €", "", "", ""},
        {"", "29/02/2024", "0,00", ""},
        {"'=HYPERLINK(\"http://x\")", "01/03/2024", "1000000,00", "100:05"},
        {" espaço nas pontas ", "02/03/2024", "2,68", "7,50"},
        {"controle\x01" "aqui", "03/03/2024", "0,00", "x"},
    };
    // Stops here on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList want;
        for (const QString &text : expected[i])
            want << QString::fromUtf8(text.toUtf8());
        EXPECT_EQ(lines[i], want) << "line " << i;
    }
    EXPECT_EQ(progress.titles, QStringList{QStringLiteral("Exportando para CSV…")});
    // The last progress report equals the number of data rows, without the title line.
    EXPECT_EQ(progress.advances.last(), 8);
    EXPECT_EQ(files(), QStringList{QStringLiteral("saida.csv")});
}

TEST_F(GridExportTest, XlsxReadBackHasDatesNumbersFormatsFrozenTitlesAndTotals)
{
    fixture.loadAwkward();
    ASSERT_EQ(GridExport::WriteXlsx(fixture.document(), path("saida.xlsx")), GridExport::Outcome::Written);
    const QJsonDocument sheet = OutputReaders::Xlsx(path("saida.xlsx"));
    EXPECT_EQ(sheet[QStringLiteral("title")].toString(), QStringLiteral("Consulta de Teste"));
    // A2 is the first cell that scrolls, so the title row alone stays in place.
    EXPECT_EQ(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
    ASSERT_EQ(sheet[QStringLiteral("rows")].toArray().size(), 10); // titles, 8 rows, totals
    EXPECT_EQ(cell(sheet, 0, 3)[QStringLiteral("value")][QStringLiteral("text")].toString(), QStringLiteral("Horas"));
    EXPECT_TRUE(cell(sheet, 0, 0)[QStringLiteral("bold")].toBool());

    // Texts as stored, quotes, separators and accents included; a cell breaks
    // its lines with LF.
    const char *names[] = {"Aspas \"duplas\" e 'simples'", "ponto;e;vírgula", "linha\nquebrada\ncom CRLF",
                           "Acentuação: ção, ü, ñ, €"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(sheet, i + 1, 0)[QStringLiteral("value")][QStringLiteral("text")].toString(), QString::fromUtf8(names[i]));
    // A formula-like text stays text; a control character, which XML cannot hold, is replaced.
    EXPECT_EQ(cell(sheet, 6, 0)[QStringLiteral("value")][QStringLiteral("text")].toString(),
              QStringLiteral("=HYPERLINK(\"http://x\")"));
    EXPECT_TRUE(cell(sheet, 6, 0)[QStringLiteral("formula")].isNull());
    EXPECT_EQ(cell(sheet, 8, 0)[QStringLiteral("value")][QStringLiteral("text")].toString(), QStringLiteral("controle\uFFFDaqui"));
    // Empty values are empty cells.
    EXPECT_TRUE(cell(sheet, 4, 1)[QStringLiteral("value")].isNull());
    // The fourth data row has null date and amount; the fifth, checked next, has an empty text
    // instead of a null. Both must give empty cells.
    EXPECT_TRUE(cell(sheet, 4, 2)[QStringLiteral("value")].isNull());
    EXPECT_TRUE(cell(sheet, 5, 0)[QStringLiteral("value")].isNull());

    // Dates are dates, with the time only where there is one.
    EXPECT_EQ(cell(sheet, 1, 1)[QStringLiteral("value")][QStringLiteral("datetime")].toString(), QStringLiteral("2024-01-02T12:00:00"));
    // The format follows the value: noon on 2 January brings the time along, while the next row,
    // at midnight, gets the plain date.
    EXPECT_EQ(cell(sheet, 1, 1)[QStringLiteral("format")].toString(), QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(cell(sheet, 2, 1)[QStringLiteral("format")].toString(), QStringLiteral("dd/mm/yyyy"));
    // Amounts are numbers in the amount's format, negative ones too.
    EXPECT_DOUBLE_EQ(cell(sheet, 2, 2)[QStringLiteral("value")][QStringLiteral("number")].toDouble(), -1200.5);
    EXPECT_EQ(cell(sheet, 2, 2)[QStringLiteral("format")].toString(), QStringLiteral("#,###,##0.00"));
    // Hours are durations; a text of no known form stays text.
    EXPECT_EQ(cell(sheet, 1, 3)[QStringLiteral("format")].toString(), QStringLiteral("[h]:mm"));
    // The hours rule returns nullopt for "x", so the cell falls back to the text.
    EXPECT_EQ(cell(sheet, 8, 3)[QStringLiteral("value")][QStringLiteral("text")].toString(), QStringLiteral("x"));

    // The totals row adds up the summed columns, with the sums as its values.
    EXPECT_EQ(cell(sheet, 9, 0)[QStringLiteral("value")][QStringLiteral("text")].toString(), QStringLiteral("Total"));
    // Sheet rows count from 1 and the titles take the first, so the 8 data rows are 2 to 9.
    // Function 9 of SUBTOTAL is the sum, and it leaves out rows hidden by a filter.
    EXPECT_EQ(cell(sheet, 9, 2)[QStringLiteral("formula")].toString(), QStringLiteral("=SUBTOTAL(9,C2:C9)"));
    // The sum uses the stored amounts, not the rounded display: 1000036.738, where 0.004 and
    // -0.001 still count. The null amount adds nothing.
    EXPECT_NEAR(cell(sheet, 9, 2)[QStringLiteral("value")][QStringLiteral("number")].toDouble(),
                1234.56 - 1200.5 + 0.004 + 1e6 + 2.675 - 0.001, 1e-6);
    EXPECT_EQ(cell(sheet, 9, 3)[QStringLiteral("formula")].toString(), QStringLiteral("=SUBTOTAL(9,D2:D9)"));
    // The date column is not summed, so its totals cell stays empty.
    EXPECT_TRUE(cell(sheet, 9, 1)[QStringLiteral("value")].isNull());
    EXPECT_EQ(files(), QStringList{QStringLiteral("saida.xlsx")});
}

TEST_F(GridExportTest, HundredThousandRowsRoundTripThroughBothFormats)
{
    PacketBuilder::Rows rows;
    // Every value derives from i, so the last row can be worked out. For i = 99999 the date is 399
    // days after 1 January 2024, as 99999 % 400 = 399, which is 3 February 2025. The amount is
    // 24999.75 - 100 = 24899.75 and the hours are 99:30.
    for (int i = 0; i < 100000; ++i)
        rows.push_back({QByteArray("Cliente ") + QByteArray::number(i) + " \"ç;\"", OutputFixture::date(2024, 1, 1) + i % 400,
                        i * 0.25 - 100, QByteArray::number(i % 100) + ":30"});
    fixture.load(rows);
    ASSERT_EQ(GridExport::WriteCsv(fixture.document(), path("grande.csv")), GridExport::Outcome::Written);
    const QList<QStringList> lines = OutputReaders::Csv(readAll(path("grande.csv")));
    // The title line plus 100000 rows; the CSV has no totals line.
    ASSERT_EQ(lines.size(), 100001);
    EXPECT_EQ(lines[100000], (QStringList{QStringLiteral("Cliente 99999 \"ç;\""), QStringLiteral("03/02/2025"),
                                          QStringLiteral("24899,75"), QStringLiteral("99:30")}));

    ASSERT_EQ(GridExport::WriteXlsx(fixture.document(), path("grande.xlsx")), GridExport::Outcome::Written);
    // With true as second argument the reader gives a row count and the closing rows in place of
    // all the cells.
    const QJsonDocument sheet = OutputReaders::Xlsx(path("grande.xlsx"), true);
    // One more than the CSV, for the totals row.
    EXPECT_EQ(sheet[QStringLiteral("rows")].toInt(), 100002);
    // Entry 0 of last is the final data row and entry 1 the totals row.
    const QJsonArray last = sheet[QStringLiteral("last")][0].toArray();
    EXPECT_EQ(last[0][QStringLiteral("text")].toString(), QStringLiteral("Cliente 99999 \"ç;\""));
    EXPECT_DOUBLE_EQ(last[2][QStringLiteral("number")].toDouble(), 24899.75);
    // 0.25 * (0 + ... + 99999) - 100 * 100000
    EXPECT_NEAR(sheet[QStringLiteral("last")][1][2][QStringLiteral("number")].toDouble(), 0.25 * 4999950000.0 - 1e7, 1e-3);
}

TEST_F(GridExportTest, CancellingLeavesNoFileAndAnEarlierOneAsItWas)
{
    PacketBuilder::Rows rows(3000, {QByteArray("linha"), 45000.0, 1.0, QByteArray("1:00")});
    fixture.load(rows);
    QFile earlier(path("antigo.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("conteúdo anterior");
    // Closed before the export so that its content is on disk and no open handle stands in the way
    // of the writers.
    earlier.close();
    // Set once for all three writers, each of which must return Cancelled.
    progress.cancelAt = 1;
    const Listing listing(fixture.document(), Listing::DefaultPageLayout());
    EXPECT_EQ(GridExport::WriteCsv(fixture.document(), path("antigo.csv")), GridExport::Outcome::Cancelled);
    EXPECT_EQ(GridExport::WriteXlsx(fixture.document(), path("novo.xlsx")), GridExport::Outcome::Cancelled);
    EXPECT_EQ(GridExport::WritePdf(listing, path("novo.pdf")), GridExport::Outcome::Cancelled);
    // Neither novo.xlsx nor novo.pdf may appear, not even in part.
    EXPECT_EQ(files(), QStringList{QStringLiteral("antigo.csv")});
    // The old content must survive byte for byte, so a writer may not truncate the target before
    // it has finished.
    EXPECT_EQ(readAll(path("antigo.csv")), QByteArray("conteúdo anterior"));
    // A cancelled run must still close its progress.
    EXPECT_FALSE(progress.running);
}

TEST_F(GridExportTest, AFileThatCannotBeWrittenIsReportedByNameAndLeavesNothing)
{
    fixture.loadAwkward();
    const Listing listing(fixture.document(), Listing::DefaultPageLayout());
    // Its parent folder does not exist. The loop also tries the temporary folder itself, a path
    // that exists but is a directory.
    const QString missing = folder.filePath(QStringLiteral("não existe/saida"));
    // The wrappers drop the Outcome, so the three writers fit one signature and run through the
    // same checks.
    const std::function<void(const QString &)> writers[] = {
        [&](const QString &p) { GridExport::WriteCsv(fixture.document(), p); },
        [&](const QString &p) { GridExport::WriteXlsx(fixture.document(), p); },
        [&](const QString &p) { GridExport::WritePdf(listing, p); },
    };
    for (const auto &write : writers) {
        for (const QString &target : {missing, folder.path()}) {
            try {
                write(target);
                // Reached when a writer returns instead of throwing. An exception of another type
                // is not caught here and fails the test through gtest.
                ADD_FAILURE() << "no error for " << target.toStdString();
            } catch (const GridExport::EExportError &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("Não foi possível gravar o arquivo"))) << e.Message().toStdString();
                // The message shows the path in the platform's own form, with backslashes on
                // Windows, so the target is converted before the search.
                EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(target))) << e.Message().toStdString();
            }
        }
    }
    // Checked after all six attempts, so a remnant of any one of them is caught.
    EXPECT_TRUE(files().isEmpty()) << files().join(u',').toStdString();
    EXPECT_FALSE(progress.running);
}
