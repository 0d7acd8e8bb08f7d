#pragma once

#include <QString>

class TDBGrid;

// The listing of a grid screen: its title and its rows under the grid's
// column titles, as the grid shows them, ready to print.
namespace GridListing {
QString Html(const QString &title, const TDBGrid &grid);
} // namespace GridListing
