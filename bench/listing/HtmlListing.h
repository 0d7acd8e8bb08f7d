#pragma once

#include <QString>

class TDBGrid;

// The listing as the standard grid screen printed it before it was drawn
// page by page: one HTML table of the grid's rows, laid out and printed by
// QTextDocument. Kept here only as the benchmark's peer.
namespace HtmlListing {
QString Html(const QString &title, const TDBGrid &grid);
} // namespace HtmlListing
