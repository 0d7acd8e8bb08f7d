/*
 * Checks the status lights twice: first as bare pictures, pixel by pixel, then as the grid paints
 * them into its first column. The grid tests load eight rows with fixed statuses, grab the
 * viewport as an image and compare single pixels with the light's colours or with the palette. Row
 * numbers in them therefore depend on the order of the statuses in SetUp, and pixel offsets on the
 * light being 17 pixels square and drawn one pixel in from the cell's left edge.
 */
#include "ChtPacket.h"
#include "Forms.h"
#include "Lumora.h"
#include "Pkg_Cot09900.h"
#include "Recorders.h"
#include "StatusLights.h"
#include "TfrmConsultaCHT.h"

#include <QHeaderView>
#include <QTableView>

#include <gtest/gtest.h>

#include <map>

namespace {

// Holds the colours by address, so the table of cases can be built at program start and the
// colours are read when a test runs.
struct LightCase { const char *name; const StatusLights::Colours *colours; };

class StatusLightPicture : public ::testing::TestWithParam<LightCase> {};

} // namespace

TEST_P(StatusLightPicture, HasTheShapeInItsFiveColours)
{
    const StatusLights::Colours &c = *GetParam().colours;
    const QImage image = StatusLights::Picture(c).Image();
    // Asserted first, because the loops below read a fixed 17 by 17 area.
    ASSERT_EQ(image.size(), QSize(17, 17));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorCount(), 256);
    std::map<QRgb, int> counts;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x)
            ++counts[image.pixel(x, y)];
    // Must come before the lookups below, since operator[] adds a missing colour with count 0 and
    // would raise the size. The five counts 152, 36, 42, 31 and 28 add up to 289, which is 17
    // times 17, so they account for the entire picture.
    EXPECT_EQ(counts.size(), 5u);
    EXPECT_EQ(counts[qRgb(128, 128, 0)], 152);
    EXPECT_EQ(counts[qRgb(0, 0, 0)], 36);
    EXPECT_EQ(counts[c.body.rgb()], 42);
    EXPECT_EQ(counts[c.crescent.rgb()], 31);
    EXPECT_EQ(counts[c.inner.rgb()], 28);
    EXPECT_EQ(image.pixel(8, 8), c.inner.rgb());
    EXPECT_EQ(image.pixel(8, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(12, 4), c.crescent.rgb());
}

INSTANTIATE_TEST_SUITE_P(Table, StatusLightPicture, ::testing::Values(
    LightCase{"amarelo", &StatusLights::Amarelo}, LightCase{"azul", &StatusLights::Azul},
    LightCase{"verde", &StatusLights::Verde}, LightCase{"cinza", &StatusLights::Cinza}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// The query screen with one row per status, the grid rendered offscreen.
class StatusColumn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Initialize();
        Lumora::SetServerAddress("127.0.0.1", 1);
        Application->CreateForm(screen);
        screen->Show();
        QList<ChtRow> rows;
        // Rows 0 to 3 have a light each, in the order the tests list them; rows 4 to 7 have none.
        // The small p shows that case matters, and the blank, the empty text and X cover the rest.
        for (const char *status : {"P", "A", "R", "N", "p", " ", "", "X"}) {
            ChtRow row;
            row.status = status;
            rows << row;
        }
        screen->cdsConsultaCHT->SetData(Variant(chtPacket(rows)));
    }
    void TearDown() override
    {
        Application->DestroyForms();
        Finalize();
    }

    // Grabs the viewport, not the whole view, so that image coordinates are the same as those
    // visualRect returns.
    QImage render() const
    {
        QTableView *view = screen->dbgPadrao->View();
        return view->viewport()->grab().toImage();
    }
    QRect cell(int row, int column) const
    {
        QTableView *view = screen->dbgPadrao->View();
        return view->visualRect(view->model()->index(row, column));
    }
    // The active colour group is read whether or not the window is active; highlight relies on the
    // grid using one selection colour for both.
    QColor base() const { return screen->dbgPadrao->View()->palette().color(QPalette::Active, QPalette::Base); }
    QColor highlight() const { return screen->dbgPadrao->View()->palette().color(QPalette::Active, QPalette::Highlight); }

    TfrmConsultaCHT *screen = nullptr;
    MessageRecorder messages;
};

} // namespace

TEST_F(StatusColumn, EachKnownStatusShowsItsLightOnePixelInAtTheTop)
{
    const QImage image = render();
    const StatusLights::Colours *lights[] = {&StatusLights::Amarelo, &StatusLights::Azul, &StatusLights::Verde,
                                             &StatusLights::Cinza};
    for (int row = 0; row < 4; ++row) {
        const QRect r = cell(row, 0);
        // Picture pixel 8,8 lies in the inner colour, and the 1 is the gap at the left: in a cell
        // starting at x 0 it is image pixel 9,8.
        EXPECT_EQ(image.pixelColor(r.left() + 1 + 8, r.top() + 8), lights[row]->inner) << row;
        EXPECT_EQ(image.pixelColor(r.left() + 1 + 5, r.top() + 5), lights[row]->body) << row;
        EXPECT_EQ(image.pixelColor(r.left() + 1 + 8, r.top() + 2), QColor(0, 0, 0)) << row;
    }
    // Neither loading nor painting these statuses, the unknown ones included, may bring up a
    // message.
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(StatusColumn, OliveTakesTheCellsBackgroundAlsoOnTheSelectedRow)
{
    const QImage image = render();
    ASSERT_EQ(screen->cdsConsultaCHT->RecNo(), 1); // the first row is the selected one
    const QRect selected = cell(0, 0), plain = cell(1, 0);
    // This is the picture's top left corner, olive in the bitmap, so it shows whether olive was
    // replaced by the row's own background.
    EXPECT_EQ(image.pixelColor(selected.left() + 1, selected.top()), highlight());
    // The light covers offsets 1 to 17, so 19 is beyond it; downwards it covers 0 to 16, so 17 is
    // the first row below.
    EXPECT_EQ(image.pixelColor(plain.left() + 1, plain.top()), base());
    // Right of the 17 pixels of the light, and below it where the row is higher.
    EXPECT_EQ(image.pixelColor(plain.left() + 19, plain.top() + 8), base());
    if (plain.height() > 17) {
        EXPECT_EQ(image.pixelColor(plain.left() + 9, plain.top() + 17), base());
    }
}

TEST_F(StatusColumn, OtherStatusesShowTheBackgroundOnlyNeitherLightNorLetter)
{
    const QImage image = render();
    for (int row = 4; row < 8; ++row) {
        const QRect r = cell(row, 0).adjusted(0, 0, -1, -1); // the grid's lines are outside the painter's part
        // QRect's right and bottom are the last pixels inside, so in a cell 22 wide the scan
        // covers offsets 0 to 19. The assertion ends the test at the first wrong pixel.
        for (int y = r.top(); y < r.bottom(); ++y)
            for (int x = r.left(); x < r.right(); ++x)
                ASSERT_EQ(image.pixelColor(x, y), base()) << "row " << row << " at " << x << "," << y;
    }
}

TEST_F(StatusColumn, ANarrowedColumnCutsTheLightAtItsEdgeAndOtherColumnsAreLeftAlone)
{
    // Uncut, the light would reach offset 17 and spill over the start of the client column, where
    // the loop below looks for its crescent colour.
    screen->dbgPadrao->View()->horizontalHeader()->resizeSection(0, 10);
    const QImage image = render();
    const QRect status = cell(1, 0), client = cell(1, 1);
    EXPECT_EQ(image.pixelColor(status.left() + 1 + 5, status.top() + 5), StatusLights::Azul.body);
    for (int y = client.top(); y < client.top() + 17; ++y)
        EXPECT_NE(image.pixelColor(client.left() + 1, y), StatusLights::Azul.crescent);
    EXPECT_EQ(screen->dbgPadrao->View()->model()->index(1, 1).data().toString(), QStringLiteral("Cliente A"));
}

TEST_F(StatusColumn, ThePainterGetsEachColumnsDesignedWidthWithTheGridLineOutside)
{
    std::map<int, int> paintedWidths;
    const TDrawColumnCellEvent painter = screen->dbgPadrao->OnDrawColumnCell;
    // The screen's own painter is wrapped and still called, so the widths are recorded while the
    // cells are drawn as usual.
    screen->dbgPadrao->OnDrawColumnCell = [&](TObject *sender, const TRect &rect, int column, TColumn *c, TGridDrawState state) {
        paintedWidths[column] = rect.Width();
        painter(sender, rect, column, c, state);
    };
    render();
    const QList<int> designed{22, 200, 200, 106, 60, 90, 90, 90};
    // The first seven widths add up to 768 and the eighth makes 858, so the last column may lie
    // out of view and go unpainted.
    ASSERT_GE(paintedWidths.size(), 7u); // the columns the grid's width shows
    for (const auto &[column, width] : paintedWidths)
        EXPECT_EQ(width, designed[column]) << "column " << column;
    // The 17 pixels of the light one pixel in leave 4 of the 22 at the right.
    const QImage image = render();
    const QRect status = cell(1, 0);
    EXPECT_EQ(image.pixelColor(status.left() + 1 + 14, status.top() + 8), QColor(0, 0, 0)) << "the ring's right edge";
    EXPECT_EQ(image.pixelColor(status.left() + 21, status.top() + 8), base());
    // Offsets 0 to 21 belong to the cell, which makes 22 the first pixel outside it.
    EXPECT_NE(image.pixelColor(status.left() + 22, status.top() + 8), base()) << "the grid line";
}
