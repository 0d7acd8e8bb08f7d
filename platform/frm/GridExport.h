#pragma once

#include "GridOutput.h"

#include "SysUtils.h"

class Listing;

// The files a grid screen writes: every loaded row of a document's columns,
// in the order shown. Each is written in steps under Progress, to a
// temporary name in the target's folder that is renamed to the target only
// once complete: a cancelled or failed export leaves no file behind and an
// earlier file of that name as it was.
namespace GridExport {

// The file could not be written; the message names it and says why.
class EExportError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EExportError"); }
};

enum class Outcome { Written, Cancelled };

// CSV as Brazilian spreadsheets open it: UTF-8 with a byte-order mark, ";"
// between fields, CRLF between lines, a header line of the titles, fields
// with ";", quotes or line breaks quoted with quotes doubled. Cells are the
// shown texts (dates dd/mm/yyyy under the Brazilian locale); numbers drop
// their thousands separator so that they read as numbers. A text that a
// spreadsheet would take for a formula gets a leading apostrophe.
Outcome WriteCsv(const GridOutput::Document &document, const QString &path);

// XLSX through libxlsxwriter: dates as dates, numbers with their format, a
// frozen title row and a totals row adding up the summed columns.
Outcome WriteXlsx(const GridOutput::Document &document, const QString &path);

// The listing as PDF, page by page.
Outcome WritePdf(const Listing &listing, const QString &path);

// One field of a CSV line, quoted when it must be (exposed for tests).
QString CsvField(const QString &text);

} // namespace GridExport
