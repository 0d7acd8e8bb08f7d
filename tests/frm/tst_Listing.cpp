/*
 * Lays out generated rows as a paginated listing, exports it to PDF and reads the PDF back as a
 * page count, as text and as pixels. Each test loads rows into the shared fixture first, then
 * builds a Listing over the fixture's document, then writes and inspects the file. What the PDF
 * shows is checked against what the Listing itself reports or draws, so the export and the
 * in-memory layout have to agree.
 */
#include "GridExport.h"
#include "Listing.h"
#include "OutputFixture.h"
#include "OutputReaders.h"
#include "ProgressRecorder.h"
#include "QtPrinters.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Several words per name, some too long for a narrow column, and one word
// longer than any column is wide.
const char *const names[] = {"Comércio de Alimentos São João do Rio Preto e Região Metropolitana",
                             "Indústria Metalúrgica Paraná", "Ana",
                             "Pneumoultramicroscopicossilicovulcanoconiótico Ltda",
                             "Transportes Rápido Sul Cargas Fracionadas Expressas"};

class ListingTest : public ::testing::Test
{
protected:
    // Every value follows from the row index: row 7 gets the name "Ana" (7 % 5 = 2), the amount
    // 7001.75 and the hours "7:15". A count of 0 loads an empty set. Tests may call this
    // repeatedly, and the page counts below hold only if each load replaces the rows before it.
    void loadRows(int count)
    {
        PacketBuilder::Rows rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({QByteArray(names[i % 5]), OutputFixture::date(2024, 1, 1, 8, 30) + i, 1000.25 * i,
                            QByteArray::number(i % 24) + ":15"});
        fixture.load(rows);
    }
    // A narrow page, so that long texts must give way.
    static QPageLayout narrowPage()
    {
        return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // export the caller still goes on to read the path. The file name is fixed, so read one PDF
    // before writing the next in the same test.
    QString writePdf(const Listing &listing)
    {
        const QString path = folder.filePath(QStringLiteral("listagem.pdf"));
        EXPECT_EQ(GridExport::WritePdf(listing, path), GridExport::Outcome::Written);
        return path;
    }

    QTemporaryDir folder;
    OutputFixture fixture;
    ProgressRecorder progress;
};

} // namespace

TEST_F(ListingTest, PagesFollowFromTheRowCountWithTheClosingTableWhereItFits)
{
    loadRows(0);
    // Taken from an empty listing and applied to all the cases, so the capacity of a page must not
    // depend on how many rows are loaded. Asking for more than 20 also keeps perPage - 5 a real,
    // positive row count.
    const int perPage = Listing(fixture.document(), Listing::DefaultPageLayout()).RowsPerPage();
    ASSERT_GT(perPage, 20);
    struct Case { int rows; int pages; };
    const Case cases[] = {
        {0, 1}, {1, 1}, {perPage - 5, 1}, // the table fits under the rows
        {perPage, 2},                     // a full last page sends it to a page of its own
        {perPage + 1, 2}, {3 * perPage - 5, 3}, {3 * perPage, 4},
    };
    // With 40 rows to a page, for instance, 115 rows fill two pages and leave 35 on the third with
    // the table below them, while 120 rows fill three and push the table to a fourth.
    for (const Case &c : cases) {
        loadRows(c.rows);
        const Listing listing(fixture.document(), Listing::DefaultPageLayout());
        EXPECT_EQ(listing.PageCount(), c.pages) << c.rows << " rows";
        EXPECT_EQ(OutputReaders::PdfPageCount(writePdf(listing)), c.pages) << c.rows << " rows";
    }
}

TEST_F(ListingTest, EveryPageHasTheHeaderAndTheTextShowsNoWordBroken)
{
    loadRows(120);
    // The print time is passed in so that the "Impresso em" line can be compared with a fixed
    // text.
    const Listing listing(fixture.document(), narrowPage(), QDateTime(QDate(2025, 12, 18), QTime(14, 30)));
    ASSERT_GE(listing.PageCount(), 3);
    const QString pdf = writePdf(listing);
    const QString text = OutputReaders::PdfText(pdf);
    // Form feeds separate the pages in the extracted text, and skipping empty parts drops the one
    // after a final form feed. A page without any text would vanish too, which the size check
    // below would reveal.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), listing.PageCount());
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        for (const QString &expected : {QStringLiteral("Gestão de Serviços"), QStringLiteral("Consulta de Teste – TST00001"),
                                        QStringLiteral("Clientes: todos"), QStringLiteral("Impresso em 18/12/2025 14:30"),
                                        QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages.size())})
            EXPECT_TRUE(page.contains(expected)) << "page " << p + 1 << ": " << expected.toStdString();
    }
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Totais")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("1.036,23")));

    // Every word of the document is one of the words it was given, whole,
    // or whole words followed by an ellipsis.
    QSet<QString> words;
    // Splits on white space exactly as the page text is split below, so punctuation stays attached
    // to its word on both sides: "Clientes:" matches only with its colon.
    auto addWords = [&words](const QString &line) {
        for (const QString &word : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            words.insert(word);
    };
    for (const char *name : names)
        addWords(QString::fromUtf8(name));
    for (const QString &line : fixture.document().filterLines)
        addWords(line);
    for (const char *line : {"Gestão de Serviços Impresso em Consulta de Teste – TST00001 Página de Nome Data Valor Horas",
                             "Totais Grupo Todos 1.036,23"})
        addWords(QString::fromUtf8(line));
    // Dates, times, amounts and page numbers are accepted by their characters alone, so this check
    // does not notice a number that was cut.
    const QRegularExpression numeric(QStringLiteral("^[0-9.,:/-]+$"));
    int shortened = 0;
    for (const QString &token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        QString word = token;
        // "Paraná…" is looked up as "Paraná", so shortening between words passes and shortening
        // inside one fails. An ellipsis standing alone leaves an empty word, which matches neither
        // test and fails as well.
        if (word.endsWith(u'…')) {
            ++shortened;
            word.chop(1);
        }
        EXPECT_TRUE(words.contains(word) || numeric.match(word).hasMatch()) << "broken or unknown word: " << token.toStdString();
    }
    EXPECT_GT(shortened, 0) << "the narrow page should have shortened some names";
    // The loop judges only the words that are present; this makes sure the word wider than its
    // column was not simply dropped.
    EXPECT_TRUE(text.contains(QStringLiteral("Pneumoultramicroscopicossilicovulcanoconiótico")));
}

TEST_F(ListingTest, ARenderedPageStaysInsideItsMarginsWithItsTitleRowShaded)
{
    loadRows(30);
    const Listing listing(fixture.document(), Listing::DefaultPageLayout());
    const QImage page = OutputReaders::PdfPage(writePdf(listing), 1, 72).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // Landscape A4 at 72 dpi; 10 mm margins are about 28 points.
    EXPECT_NEAR(page.width(), 842, 1);
    EXPECT_NEAR(page.height(), 595, 1);
    struct Counts { int inked = 0, shaded = 0, outside = 0; };
    auto count = [](const QImage &image) {
        Counts counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The limit of 26 pixels lies about two inside the real margin of 28.3, leaving
                // room for smoothed edges.
                const bool margin = x < 26 || y < 26 || x >= image.width() - 26 || y >= image.height() - 26;
                counts.outside += pixel != qRgb(255, 255, 255) && margin;
                counts.inked += qGray(pixel) < 128;
                // Exact equality works because RGB32 pixels read back as opaque, like qRgb. The
                // shade is too light to count as ink as well.
                counts.shaded += pixel == qRgb(225, 225, 225);
            }
        return counts;
    };
    const Counts printed = count(page);
    EXPECT_EQ(printed.outside, 0);
    EXPECT_GT(printed.inked, 2000);
    EXPECT_GT(printed.shaded, 5000);
    // The preview draws the same page itself: same size, same shaded title
    // row, about as much ink.
    const QImage preview = listing.PageImage(0, 72).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(preview.size(), page.size());
    const Counts previewed = count(preview);
    EXPECT_EQ(previewed.outside, 0);
    // Tolerances scale with the printed page: 6000 shaded pixels allow a difference of 600. Ink
    // gets a third, because two renderers smooth glyphs differently.
    EXPECT_NEAR(previewed.shaded, printed.shaded, printed.shaded / 10);
    EXPECT_NEAR(previewed.inked, printed.inked, printed.inked / 3);
}
