#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TField;

// What the output commands of a grid screen hand on: the listing, its
// preview and print, and the CSV, PDF and XLSX files. The standard screen
// describes its grid's visible columns; a derived screen adds its own parts
// (a picture beside a cell's text, columns of its own, the filter in words,
// the closing totals). Every cell's text is its field's DisplayText for the
// row, the same text the grid shows and sorts by.
namespace GridOutput {

struct Column
{
    QString title;
    TField *field = nullptr;
    int width = 64; // designed pixels: the column's share of the listing's width
    Qt::Alignment alignment = Qt::AlignLeft;
    // A picture drawn before the text in the listing, the same QImage for the
    // same value so that a document holds it once.
    std::function<QImage(int row)> picture;
    // A number a spreadsheet gets in place of the text, for a text field
    // that holds one (hours); `numberFormat` is the spreadsheet's format for
    // it, or for a number field when not its DisplayFormat.
    std::function<std::optional<double>(int row)> number;
    QString numberFormat;
    bool summed = false; // the spreadsheet's totals row adds it up
    bool listed = true;  // in the listing too, not only in the files
};

// A small table of texts that closes the listing (totals).
struct Table
{
    QString title;
    QStringList titles;
    QList<QStringList> rows;
};

struct Document
{
    QString systemName; // the application's title
    QString caption;    // the screen's caption
    QString code;       // the screen's code
    QStringList filterLines;
    QList<Column> columns;
    int rowCount = 0;
    Table summary;
    QString totalsLabel; // first cell of the spreadsheet's totals row
};

} // namespace GridOutput
