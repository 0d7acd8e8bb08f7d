/*
 * Lays out a grid document as pages and paints them on a printer, PDF or image. The constructor
 * keeps the listed columns, takes the paintable area, chooses the column widths from measured
 * texts and then paginates; painting relies on these results and does not change them. PaintPage()
 * scales the painter to points, so one layout serves devices of different resolutions, and draws
 * header, titles, rows and, on the last page, the summary. Text goes through a Shaper, which
 * caches glyphs and widths, and through fitWords() where it must be cut to its room.
 */
#include "Listing.h"

#include "Field.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace {

// Sizes in points.
constexpr qreal bodySize = 7.5;
constexpr qreal rowHeight = 10.5;
constexpr qreal titleRowHeight = 12.5;
constexpr qreal headerLineHeight = 11;
constexpr qreal captionLineHeight = 17;
constexpr qreal filterLineHeight = 10.5;
constexpr qreal cellPadding = 2.5;
constexpr qreal summaryGap = 12;
constexpr int sampleRows = 400; // rows measured to choose the widths
// Entries, not points. A cache found above this size is emptied whole before the next insertion,
// which bounds memory on listings with many different texts.
constexpr int shapeCacheLimit = 50000;

const QString ellipsis = QStringLiteral("\u2026");

// A text as glyphs of one font at one size, measured in points (the raw
// font's pixel size is the point size), unhinted, so that every device
// gets the same widths.
struct Shaped
{
    // Parallel lists: advances[i] is the step from glyph i to the next, and `width` is the sum of
    // their x parts.
    QList<quint32> glyphs;
    QList<QPointF> advances;
    qreal width = 0;
};

// One font at one size with a cache of shaped texts. shape() returns a reference into that cache,
// which a later call may move or clear, so use it before shaping another text or copy it.
class Shaper
{
public:
    Shaper(qreal pointSize, bool bold)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(pointSize);
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setStyleStrategy(QFont::ForceOutline);
        m_font = QRawFont::fromFont(font);
        // With the pixel size set to the point size, metrics come out in points; PaintPage()
        // scales them to the device.
        m_font.setPixelSize(pointSize);
        const QRawFont::LayoutFlags flags = QRawFont::UseDesignMetrics | QRawFont::KernedAdvances;
        m_flags = flags;
    }

    const QRawFont &font() const { return m_font; }
    qreal ascent() const { return m_font.ascent(); }
    qreal descent() const { return m_font.descent(); }

    const Shaped &shape(const QString &text)
    {
        auto it = m_cache.constFind(text);
        if (it != m_cache.constEnd())
            return *it;
        if (m_cache.size() > shapeCacheLimit)
            m_cache.clear();
        Shaped shaped;
        // A direct lookup of characters in this font, without the work of a full text layout.
        shaped.glyphs = m_font.glyphIndexesForString(text);
        shaped.advances = m_font.advancesForGlyphIndexes(shaped.glyphs, m_flags);
        for (const QPointF &advance : shaped.advances)
            shaped.width += advance.x();
        return *m_cache.insert(text, shaped);
    }
    qreal width(const QString &text) { return shape(text).width; }

private:
    QRawFont m_font;
    QRawFont::LayoutFlags m_flags;
    QHash<QString, Shaped> m_cache;
};

// What a cell shows: whole words, an ellipsis when some are left out, and
// a horizontal squeeze when even the first word is wider than the cell.
struct Fit
{
    // A squeeze of 1 is the natural width, and 0.8 draws the text at four fifths of it.
    QString text;
    qreal squeeze = 1;
    Shaped shaped = {}; // of `text`, once the fit is kept for a cell
};

// Words are dropped from the end until the rest fits with its ellipsis: "Rua das Flores 120" is
// tried as "Rua das Flores…", "Rua das…" and "Rua…". A text that fits comes back unchanged.
Fit fitWords(Shaper &shaper, const QString &text, qreal width)
{
    if (shaper.width(text) <= width)
        return {text};
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype count = words.size() - 1; count >= 1; --count) {
        const QString shown = QStringList(words.mid(0, count)).join(QLatin1Char(' ')) + ellipsis;
        if (shaper.width(shown) <= width)
            return {shown};
    }
    // Nothing fitted, so the first word is squeezed: 50 points into 40 gives 0.8. A single word
    // gets no ellipsis, as nothing was left out, and a text of spaces alone has no words and is
    // taken whole.
    const QString first = words.isEmpty() ? text : words.front();
    const QString shown = words.size() > 1 ? first + ellipsis : first;
    const qreal natural = shaper.width(shown);
    // The floor of 0.1 keeps the factor positive when a column is narrower than its padding.
    return {shown, natural > 0 ? std::max<qreal>(width, 0.1) / natural : 1};
}

// Collects the glyphs of many texts at their places and draws them at once:
// a row is one run, which is what keeps a large PDF fast.
class RunBuilder
{
public:
    explicit RunBuilder(Shaper &shaper) : m_shaper(shaper) {}

    // `origin` is the baseline start of the first glyph. It is passed by value, so advancing it
    // does not affect the caller.
    void add(const Shaped &shaped, QPointF origin)
    {
        for (qsizetype i = 0; i < shaped.glyphs.size(); ++i) {
            m_glyphs.append(shaped.glyphs[i]);
            m_positions.append(origin);
            origin += shaped.advances[i];
        }
    }
    // Empties the builder after drawing, so that paintRows() can use one builder for row after
    // row.
    void draw(QPainter &painter)
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_shaper.font());
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        painter.drawGlyphRun(QPointF(0, 0), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    Shaper &m_shaper;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

// Widths shared out fairly: each column wants the width of its longest
// text and needs that of its longest word. When not all can have what they
// want, one cap is found such that every column gets what it wants up to
// the cap, and never less than it needs: short columns (dates, amounts, the
// situation) show whole, long texts share the rest. Room left over goes by
// the designed widths.
QList<qreal> chooseWidths(const QList<qreal> &minimum, const QList<qreal> &maximum, const QList<int> &designed,
                          qreal available)
{
    const qsizetype count = minimum.size();
    // Clamps each column between its need and its want. The total never falls as the cap rises,
    // which is what the search below depends on.
    auto widthsAt = [&](qreal cap) {
        QList<qreal> widths(count);
        for (qsizetype i = 0; i < count; ++i)
            widths[i] = std::max(minimum[i], std::min(maximum[i], cap));
        return widths;
    };
    auto total = [](const QList<qreal> &widths) {
        qreal sum = 0;
        for (qreal w : widths)
            sum += w;
        return sum;
    };
    qreal sumMax = total(maximum), sumMin = total(minimum), sumDesigned = 0;
    // Counting at least 1 per column avoids dividing by zero when the designed widths are 0.
    for (int w : designed)
        sumDesigned += std::max(1, w);
    // Everything fits. Wants of 100 and 200 in 360 leave 60 over; designed widths of 64 and 128
    // share it as 20 and 40, giving 120 and 240. A list with no columns also leaves here, before
    // max_element() would need an element.
    if (sumMax <= available) {
        QList<qreal> widths = maximum;
        for (qsizetype i = 0; i < count; ++i)
            widths[i] += (available - sumMax) * std::max(1, designed[i]) / sumDesigned;
        return widths;
    }
    // Even the longest words do not fit, so the needs shrink in proportion: 300 and 500 in 400
    // become 150 and 250. fitWords() then squeezes what is too wide.
    if (sumMin >= available) {
        QList<qreal> widths = minimum;
        for (qreal &w : widths)
            w *= available / sumMin;
        return widths;
    }
    // Halving search for the cap. At `low` the total fits and at `high` it does not, so returning
    // `low` keeps the columns within the page. Wants of 60 and 400, needs of 30 and 50 and a room
    // of 300 settle at a cap of 240: 60 and 240.
    qreal low = 0, high = *std::max_element(maximum.begin(), maximum.end());
    for (int step = 0; step < 50; ++step) {
        const qreal cap = (low + high) / 2;
        (total(widthsAt(cap)) > available ? high : low) = cap;
    }
    return widthsAt(low);
}

} // namespace

// The layout, fixed once the constructor is done, and the caches that painting fills.
struct Listing::Private
{
    GridOutput::Document document;
    QPageLayout layout;
    QDateTime printedAt;
    // `widths` and `fits` are indexed by this list, not by document.columns, which also holds the
    // unlisted ones.
    QList<GridOutput::Column> columns; // the listed ones
    QList<qreal> widths;
    QSizeF area;             // the paintable area, in points
    qreal rowsTop = 0;       // where the first row starts
    qreal summaryHeight = 0;
    int rowsPerPage = 1;
    // Pages that hold rows, at least 1. pageCount is one more when the closing table needs a page
    // to itself.
    int rowPages = 1;
    int pageCount = 1;

    // Mutable because the const paint methods fill their caches; for that reason one Listing must
    // not be painted from two threads at once.
    mutable Shaper body{bodySize, false};
    mutable Shaper bodyBold{bodySize, true};
    mutable Shaper small{8, false};
    mutable Shaper caption{12, true};
    mutable Shaper pageNumber{9, true};
    mutable Shaper summaryTitle{9, true};
    mutable std::vector<QHash<QString, Fit>> fits; // per listed column

    // The closing 8 points are 4 above the header's rule and 4 below it. Two filter lines give 11
    // + 17 + 21 + 8 = 57. It must agree with the steps paintHeader() takes, or the titles would
    // overlap the header.
    qreal headerHeight() const
    {
        return headerLineHeight + captionLineHeight + filterLineHeight * document.filterLines.size() + 8;
    }

    // Measures the title in bold and up to 400 rows of each listed column. A longer text in a row
    // that was not sampled does not widen the column; it is shortened when painted.
    void chooseColumnWidths()
    {
        QList<qreal> minimum, maximum;
        QList<int> designed;
        const int rows = document.rowCount;
        const int samples = std::min(rows, sampleRows);
        for (const GridOutput::Column &column : columns) {
            // The same room that paintRows() sets aside before the text for a picture.
            const qreal pictureWidth = column.picture ? rowHeight : 0;
            qreal longestWord = 0, longestText = 0;
            auto measure = [&](const QString &text, Shaper &shaper) {
                longestText = std::max(longestText, shaper.width(text));
                for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    longestWord = std::max(longestWord, shaper.width(word));
            };
            measure(column.title, bodyBold);
            for (int i = 0; i < samples; ++i) {
                // Spreads the samples over the whole document: of 1000 rows, samples 0, 1 and 399
                // are rows 0, 2 and 997. The product is taken in 64 bits because it can exceed an
                // int with many rows.
                const int row = samples < rows ? int(qint64(i) * rows / samples) : i;
                measure(column.field ? column.field->DisplayTextAt(row) : QString(), body);
            }
            minimum.append(longestWord + pictureWidth + 2 * cellPadding);
            maximum.append(longestText + pictureWidth + 2 * cellPadding);
            designed.append(column.width);
        }
        widths = chooseWidths(minimum, maximum, designed, area.width());
    }

    // With an area 540 high and no filter lines, rows start at 36 + 12.5 = 48.5 and 46 of them
    // fit. 100 rows then take (100 + 45) / 46 = 3 pages, the last with 8 rows. An empty document
    // still gets one page, with header and titles.
    void paginate()
    {
        rowsTop = headerHeight() + titleRowHeight;
        rowsPerPage = std::max(1, int((area.height() - rowsTop) / rowHeight));
        rowPages = std::max(1, (document.rowCount + rowsPerPage - 1) / rowsPerPage);
        // Must match the steps of paintSummary(): gap, 15 for the table's title, its column titles
        // and its rows. Three rows give 12 + 15 + 12.5 + 31.5 = 71.
        summaryHeight = document.summary.rows.isEmpty()
                            ? 0
                            : summaryGap + 15 + titleRowHeight + rowHeight * document.summary.rows.size();
        const int lastRows = document.rowCount - (rowPages - 1) * rowsPerPage;
        // The table is not split: it goes below the last rows if it fits there whole, otherwise on
        // a page of its own.
        const bool fits = rowsTop + lastRows * rowHeight + summaryHeight <= area.height();
        pageCount = rowPages + (fits ? 0 : 1);
    }

    void drawText(QPainter &painter, Shaper &shaper, const QString &text, QPointF baseline) const
    {
        RunBuilder run(shaper);
        run.add(shaper.shape(text), baseline);
        run.draw(painter);
    }
    // Centres the font's ascent plus descent in the line. With 7 and 2 in a height of 10.5, 0.75
    // stays free above and the baseline is 7.75 below the top.
    qreal baselineIn(qreal top, qreal height, const Shaper &shaper) const
    {
        return top + (height - (shaper.ascent() + shaper.descent())) / 2 + shaper.ascent();
    }

    void paintHeader(QPainter &painter, int page) const
    {
        const qreal width = area.width();
        qreal y = 0;
        const QLocale locale;
        const QString printed = QStringLiteral("Impresso em %1").arg(locale.toString(printedAt, QLocale::ShortFormat));
        // Held to half the width, which leaves the other half for the print time at the right.
        drawText(painter, small, fitWords(small, document.systemName, width / 2).text, {0, baselineIn(y, headerLineHeight, small)});
        drawText(painter, small, printed, {width - small.width(printed), baselineIn(y, headerLineHeight, small)});
        y += headerLineHeight;
        const QString pages = QStringLiteral("Página %1 de %2").arg(locale.toString(page + 1), locale.toString(pageCount));
        const qreal pagesWidth = pageNumber.width(pages);
        QString title = document.caption;
        if (!document.code.isEmpty())
            title += QStringLiteral(" \u2013 ") + document.code;
        // The title gives way to the page number, which is measured first and kept 12 points
        // clear.
        drawText(painter, caption, fitWords(caption, title, width - pagesWidth - 12).text, {0, baselineIn(y, captionLineHeight, caption)});
        drawText(painter, pageNumber, pages, {width - pagesWidth, baselineIn(y, captionLineHeight, pageNumber)});
        y += captionLineHeight;
        for (const QString &line : document.filterLines) {
            const Fit fit = fitWords(small, line, width);
            drawText(painter, small, fit.text, {0, baselineIn(y, filterLineHeight, small)});
            y += filterLineHeight;
        }
        y += 4;
        painter.setPen(QPen(Qt::black, 0.8));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    }

    // Uses the same widths, padding and x steps as paintRows(), so that titles stand over their
    // cells.
    void paintTitles(QPainter &painter) const
    {
        const qreal top = headerHeight();
        painter.fillRect(QRectF(0, top, area.width(), titleRowHeight), QColor(225, 225, 225));
        RunBuilder run(bodyBold);
        qreal x = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const Fit fit = fitWords(bodyBold, columns[c].title, widths[c] - 2 * cellPadding);
            const Shaped &shaped = bodyBold.shape(fit.text);
            // Right alignment is the one case told apart; a column with another alignment starts
            // at the left.
            const qreal left = columns[c].alignment & Qt::AlignRight ? x + widths[c] - cellPadding - shaped.width
                                                                     : x + cellPadding;
            run.add(shaped, {left, baselineIn(top, titleRowHeight, bodyBold)});
            x += widths[c];
        }
        run.draw(painter);
    }

    // Keeps the fit for a text in its column. The key leaves out the width, so a column must be
    // asked with the same room each time, as paintRows() does. The reference holds until the next
    // call for that column.
    const Fit &fitted(qsizetype column, const QString &text, qreal width) const
    {
        QHash<QString, Fit> &cache = fits[size_t(column)];
        auto it = cache.constFind(text);
        if (it != cache.constEnd())
            return *it;
        if (cache.size() > shapeCacheLimit)
            cache.clear();
        Fit fit = fitWords(body, text, width);
        // A copy, so the fit does not depend on the body cache, which may be cleared in the
        // meantime.
        fit.shaped = body.shape(fit.text);
        return *cache.insert(text, fit);
    }

    void paintRows(QPainter &painter, int first, int count) const
    {
        const QColor stripe(242, 242, 242);
        RunBuilder run(body);
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            const qreal top = rowsTop + i * rowHeight;
            // Stripes go by the place on the page, not by the row number, so a page starts with a
            // white row. They are painted first because they would cover the text.
            if (i % 2 == 1)
                painter.fillRect(QRectF(0, top, area.width(), rowHeight), stripe);
            const qreal baseline = baselineIn(top, rowHeight, body);
            qreal x = 0;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const GridOutput::Column &column = columns[c];
                qreal left = x + cellPadding;
                qreal room = widths[c] - 2 * cellPadding;
                if (column.picture) {
                    const QImage picture = column.picture(row);
                    if (!picture.isNull()) {
                        // 9 points in a row of 10.5, with 0.75 free above and below.
                        const qreal side = rowHeight - 1.5;
                        painter.drawImage(QRectF(left, top + 0.75, side, side), picture);
                    }
                    // Moved even when this row has no picture, so that the column's texts stay
                    // lined up.
                    left += rowHeight;
                    room -= rowHeight;
                }
                const QString text = column.field ? column.field->DisplayTextAt(row) : QString();
                if (!text.isEmpty()) {
                    const Fit &fit = fitted(c, text, room);
                    const Shaped &shaped = fit.shaped;
                    // A squeezed text needs its own scaling and so cannot join the row's run. The
                    // origin moves to the text's start first, so that scaling narrows the glyphs
                    // without shifting them. A factor above 1, possible when outer spaces were
                    // dropped, is drawn at natural width.
                    if (fit.squeeze < 1) {
                        painter.save();
                        painter.translate(left, baseline);
                        painter.scale(fit.squeeze, 1);
                        drawText(painter, body, fit.text, {0, 0});
                        painter.restore();
                    } else {
                        const qreal at = column.alignment & Qt::AlignRight ? left + room - shaped.width : left;
                        run.add(shaped, {at, baseline});
                    }
                }
                x += widths[c];
            }
            // One run for the row's unsqueezed texts, drawn after its stripe and pictures.
            run.draw(painter);
        }
    }

    void paintSummary(QPainter &painter, qreal top) const
    {
        const GridOutput::Table &table = document.summary;
        top += summaryGap;
        drawText(painter, summaryTitle, table.title, {0, baselineIn(top, 15, summaryTitle)});
        top += 15;
        const qsizetype count = table.titles.size();
        QList<qreal> widthsOf(count, 0);
        for (qsizetype c = 0; c < count; ++c) {
            // Measured in bold, since the titles and the last row are drawn so. A line with fewer
            // cells than titles counts as empty there, through value().
            widthsOf[c] = bodyBold.width(table.titles[c]);
            for (const QStringList &line : table.rows)
                widthsOf[c] = std::max(widthsOf[c], bodyBold.width(line.value(c)));
            // 2.5 points inside each edge and 5 more to keep neighbouring columns apart.
            widthsOf[c] += 4 * cellPadding;
        }
        qreal total = 0;
        for (qreal w : widthsOf)
            total += w;
        painter.fillRect(QRectF(0, top, total, titleRowHeight), QColor(225, 225, 225));
        auto drawLine = [&](const QStringList &cells, qreal lineTop, qreal height, bool bold) {
            Shaper &shaper = bold ? bodyBold : body;
            qreal x = 0;
            for (qsizetype c = 0; c < count; ++c) {
                const QString text = cells.value(c);
                // The first column holds labels at the left; the others are set to the right, so
                // that figures line up.
                const qreal left = c == 0 ? x + cellPadding : x + widthsOf[c] - cellPadding - shaper.width(text);
                drawText(painter, shaper, text, {left, baselineIn(lineTop, height, shaper)});
                x += widthsOf[c];
            }
        };
        drawLine(table.titles, top, titleRowHeight, true);
        top += titleRowHeight;
        for (qsizetype r = 0; r < table.rows.size(); ++r) {
            // The last row is set off as the total, in bold under a thin rule.
            const bool last = r == table.rows.size() - 1;
            if (last) {
                painter.setPen(QPen(Qt::black, 0.5));
                painter.drawLine(QPointF(0, top), QPointF(total, top));
            }
            drawLine(table.rows[r], top, rowHeight, last);
            top += rowHeight;
        }
    }
};

Listing::Listing(GridOutput::Document document, const QPageLayout &layout, const QDateTime &printedAt)
    : d(std::make_unique<Private>())
{
    d->document = std::move(document);
    d->layout = layout;
    d->printedAt = printedAt;
    for (const GridOutput::Column &column : d->document.columns)
        if (column.listed)
            d->columns.append(column);
    // One cache per listed column, as the same text may be cut differently in columns of different
    // widths. fitted() indexes this without growing it.
    d->fits.resize(size_t(d->columns.size()));
    // In points, the unit of the whole layout. It must be known before the widths and the page
    // breaks are worked out from it.
    d->area = layout.paintRect(QPageLayout::Point).size();
    d->chooseColumnWidths();
    d->paginate();
}

// Defined here, where Private is complete, as unique_ptr needs that to delete it.
Listing::~Listing() = default;

const GridOutput::Document &Listing::Document() const { return d->document; }
const QPageLayout &Listing::PageLayout() const { return d->layout; }
int Listing::PageCount() const { return d->pageCount; }
int Listing::RowsPerPage() const { return d->rowsPerPage; }
QList<qreal> Listing::ColumnWidths() const { return d->widths; }

// Draws with the origin at the paintable area's corner and leaves the painter's state as it found
// it. A page number out of range draws nothing.
void Listing::PaintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= d->pageCount)
        return;
    painter.save();
    const QPaintDevice *device = painter.device();
    // From here on, units are points: at 1200 dpi one point is about 16.7 device units.
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setClipRect(QRectF(QPointF(0, 0), d->area));
    d->paintHeader(painter, page);
    const int first = page * d->rowsPerPage;
    // The last page of rows may be short: with 46 to a page, page index 2 of 100 rows has 100 - 92
    // = 8. A page added for the summary has none.
    const int count = page < d->rowPages ? std::min(d->rowsPerPage, d->document.rowCount - first) : 0;
    if (page < d->rowPages) {
        d->paintTitles(painter);
        d->paintRows(painter, first, std::max(0, count));
    }
    if (page == d->pageCount - 1 && d->summaryHeight > 0) {
        // On a page of its own the table starts right below the header, as no column titles are
        // painted there.
        const qreal top = page < d->rowPages ? d->rowsTop + count * rowHeight : d->headerHeight();
        d->paintSummary(painter, top);
    }
    painter.restore();
}

// Renders the whole sheet, margins included, so the painter is first moved to the paintable area.
// At 96 dpi a sheet 842 points wide gives 1122.7, rounded up to 1123 pixels.
QImage Listing::PageImage(int page, qreal dpi) const
{
    const QRectF full = d->layout.fullRect(QPageLayout::Point);
    const QRectF paint = d->layout.paintRect(QPageLayout::Point);
    const qreal scale = dpi / 72.0;
    QImage image(QSize(qCeil(full.width() * scale), qCeil(full.height() * scale)), QImage::Format_RGB32);
    // Must be set before painting, because PaintPage() takes its scale from the image's
    // resolution; 96 dpi is 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage has undefined content, and the page paints no background of its own.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(paint.left() * scale, paint.top() * scale);
    PaintPage(painter, page);
    return image;
}

QPageLayout Listing::DefaultPageLayout()
{
    // Leaves 277 by 190 mm to paint on.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}
