#pragma once

#include "GridOutput.h"

#include <QDateTime>
#include <QPageLayout>

#include <memory>

class QPainter;

// The listing of a grid screen, drawn page by page in points. Every page has
// a header (the system's name, the screen's caption and code, the filter in
// words, the printing time, "Página N de M"), the columns' titles and as
// many rows as fit; the closing table follows the last row. Rows have one
// line each, so the pages are known from the row count alone: any page can
// be drawn first, on any device, in a few milliseconds. A text too long for
// its cell ends at the last whole word that fits, followed by "…"; a single
// word too long is drawn narrower, never cut.
class Listing
{
public:
    Listing(GridOutput::Document document, const QPageLayout &layout, const QDateTime &printedAt = QDateTime::currentDateTime());
    ~Listing();
    Listing(const Listing &) = delete;
    Listing &operator=(const Listing &) = delete;

    const GridOutput::Document &Document() const;
    const QPageLayout &PageLayout() const;
    int PageCount() const;
    int RowsPerPage() const;
    // The widths of the listed columns, in points.
    QList<qreal> ColumnWidths() const;

    // Draws a page (0-based) with the painter's origin at the top left of
    // the page's paintable area, as printers and PDF writers set it.
    void PaintPage(QPainter &painter, int page) const;
    // The whole page at `dpi`, margins included, on white: for the preview.
    QImage PageImage(int page, qreal dpi) const;

    // The landscape A4 page with 10 mm margins a listing has unless the
    // user sets up another.
    static QPageLayout DefaultPageLayout();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
