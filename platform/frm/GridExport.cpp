/*
 * Writes a grid document or a listing to CSV, XLSX or PDF. The CSV and PDF writers stream into a
 * QSaveFile and end in finish(), which commits or cancels it; the XLSX library wants a file name
 * instead, so TemporaryTarget plays that part there. Rows or pages are produced in steps by a
 * lambda handed to Progress::Run, which takes the count done so far and returns the new one.
 * cannotWrite() turns a reported failure into an EExportError naming the target, and unwinding
 * then drops the unfinished file.
 */
#include "GridExport.h"

#include "Field.h"
#include "Listing.h"
#include "Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace GridExport {

namespace {

// Rows handled in one Progress step: 600 rows go as 250, 250 and 100.
constexpr int rowsPerStep = 250;

// Being noreturn, it can end a failed branch with no return after it. Both texts go through one
// arg() call, so a "%2" inside the path is not taken for a placeholder.
[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw EExportError(QStringLiteral("Não foi possível gravar o arquivo \u201c%1\u201d: %2.")
                           .arg(QDir::toNativeSeparators(path), why));
}

// A column without a field gives an empty text, so its cell still takes its place in the line.
QString cellText(const GridOutput::Column &column, int row)
{
    return column.field ? column.field->DisplayTextAt(row) : QString();
}

// Also guards the cast to TFloatField in WriteXlsx. A text column that supplies a number through
// `number` does not count here.
bool isNumberField(const GridOutput::Column &column)
{
    return column.field && column.field->DataType() == ftFloat;
}

// Spreadsheets run a cell that starts like a formula. Signed numbers and
// times are left alone: they are what the hours and amounts look like.
QString guardedText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    const bool formulaLike = first == u'=' || first == u'+' || first == u'@' || first == u'\t' || first == u'\r'
                             || first == u'-';
    if (!formulaLike)
        return text;
    if (first == u'-' || first == u'+') {
        // "-12,50" and "+1:30" pass unchanged, while "-A1" and a lone "-" get the apostrophe.
        const bool plainNumber = text.size() > 1 && std::all_of(text.begin() + 1, text.end(), [](QChar c) {
            return c.isDigit() || c == u',' || c == u'.' || c == u':';
        });
        if (plainNumber)
            return text;
    }
    return QLatin1Char('\'') + text;
}

// Keeps the shown decimals, drops the grouping that a reader could take for
// a decimal point.
QString csvNumber(const QString &shown)
{
    QString out = shown;
    // Where the dot groups thousands, "1.234,56" becomes "1234,56". The separator is the default
    // locale's, so the text must have been formatted under that same locale.
    out.remove(QLocale().groupSeparator());
    return out;
}

// Holds a reserved name beside the target until commit() renames it, and deletes that file if
// commit() never succeeded. Whoever writes to path() must have closed it before commit() or
// destruction.
class TemporaryTarget
{
public:
    explicit TemporaryTarget(const QString &path) : m_path(path)
    {
        const QFileInfo info(path);
        // Opening creates the file under a unique name, which stays taken until the library writes
        // to it. It sits in the target's folder because a rename cannot cross file systems.
        QTemporaryFile reserve(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
        // Otherwise `reserve` would delete the file again when the constructor ends.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            cannotWrite(path, reserve.errorString());
        m_temporary = reserve.fileName();
    }
    ~TemporaryTarget()
    {
        if (!m_committed)
            QFile::remove(m_temporary);
    }
    const QString &path() const { return m_temporary; }
    void commit()
    {
        // QTemporaryFile creates its file for the owner alone; the finished export should be
        // readable by group and others too.
        QFile::setPermissions(m_temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::ReadOther);
        // Unlike QFile::rename, the POSIX rename replaces an existing target, and in one step. On
        // failure m_committed stays false, so the destructor still removes the temporary file.
        if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
            cannotWrite(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        m_committed = true;
    }

private:
    QString m_path;
    QString m_temporary;
    bool m_committed = false;
};

// Turns a zero-based column into its letters, last letter first. There is no zero digit, hence the
// "- 1": 0 gives A, 25 gives Z, and 26 becomes 27, which gives A, then 1, which gives another A:
// AA.
QString columnName(int column)
{
    QString name;
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// The locale's date and time formats in a spreadsheet's notation: there
// "m" is the month, or the minutes right after hours.
QString spreadsheetFormat(const QString &qtFormat, bool time)
{
    QString out;
    bool quoted = false;
    for (QChar c : qtFormat) {
        // Qt puts literal text between apostrophes, a spreadsheet between double quotes; what
        // stands inside is copied as it is.
        if (c == u'\'') {
            quoted = !quoted;
            out += u'"';
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        // The time zone has no counterpart in a cell format. The space left before it is trimmed
        // by simplified() at the end.
        if (c == u't')
            continue;
        // "dd/MM/yyyy" becomes "dd/mm/yyyy" and "HH:mm" becomes "hh:mm". For "AP" the A writes the
        // whole marker and the P after it is skipped.
        if (!time && c == u'M')
            out += u'm';
        else if (time && c == u'H')
            out += u'h';
        else if (time && (c == u'A' || c == u'a'))
            out += QStringLiteral("AM/PM");
        else if (time && (c == u'P' || c == u'p') && out.endsWith(QLatin1String("AM/PM")))
            continue;
        else
            out += c;
    }
    return out.simplified();
}

// A cell breaks its lines with LF alone, and XML holds no other control
// character.
QByteArray utf8ForXml(const QString &text)
{
    QString clean = text;
    // The pair goes first; replacing lone CRs before it would turn one CRLF into two line breaks.
    clean.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    clean.replace(u'\r', u'\n');
    for (QChar &c : clean)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = QChar(0xFFFD);
    return clean.toUtf8();
}

// workbook_close() both writes the file and frees the book, so it must run just once: close()
// clears the pointer, and the destructor closes a book left open by a cancel or an exception,
// ignoring the result.
struct Workbook
{
    lxw_workbook *book = nullptr;
    ~Workbook()
    {
        if (book)
            workbook_close(book);
    }
    lxw_error close()
    {
        lxw_error error = workbook_close(book);
        book = nullptr;
        return error;
    }
};

// A finished file takes the target's name; a cancelled one is dropped.
Outcome finish(QSaveFile &file, bool finished, const QString &path)
{
    if (!finished) {
        file.cancelWriting();
        return Outcome::Cancelled;
    }
    if (!file.commit())
        cannotWrite(path, file.errorString());
    return Outcome::Written;
}

// Takes the final path, not the temporary one, so that the message names the file the user chose.
void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        cannotWrite(path, QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

QString CsvField(const QString &text)
{
    // Outer spaces are quoted as well, since a reader may trim a bare field. For example, 5" pipe;
    // steel becomes "5"" pipe; steel".
    const bool quote = text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')
                       || (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + doubled + u'"';
}

Outcome WriteCsv(const GridOutput::Document &document, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    QStringList titles;
    for (const GridOutput::Column &column : document.columns)
        titles.append(CsvField(column.title));
    QString head = QStringLiteral("\uFEFF") + titles.join(u';') + QStringLiteral("\r\n");
    if (file.write(head.toUtf8()) < 0)
        cannotWrite(path, file.errorString());
    // The rows of a step are gathered and written at once. An exception thrown in here leaves the
    // file uncommitted, and QSaveFile then discards it.
    const bool finished = Progress::Run(QStringLiteral("Exportando para CSV\u2026"), document.rowCount, [&](int done) {
        QString chunk;
        const int end = std::min(document.rowCount, done + rowsPerStep);
        for (int row = done; row < end; ++row) {
            for (qsizetype c = 0; c < document.columns.size(); ++c) {
                const GridOutput::Column &column = document.columns[c];
                const QString text = cellText(column, row);
                if (c > 0)
                    chunk += u';';
                // Numbers skip the formula guard, which is for free text. Guarding comes before
                // quoting, so that the apostrophe lands inside the quotes.
                if (isNumberField(column))
                    chunk += csvNumber(text);
                else if (column.field && column.field->DataType() == ftString)
                    chunk += CsvField(guardedText(text));
                else
                    chunk += CsvField(text);
            }
            chunk += QStringLiteral("\r\n");
        }
        if (file.write(chunk.toUtf8()) < 0)
            cannotWrite(path, file.errorString());
        return end;
    });
    return finish(file, finished, path);
}

Outcome WriteXlsx(const GridOutput::Document &document, const QString &path)
{
    // Must be declared before the workbook: destruction runs in reverse, so the book is closed,
    // and its file written, before the temporary file is removed.
    TemporaryTarget target(path);
    lxw_workbook_options options{};
    // The library keeps just the current row in memory, so cells must be written row by row from
    // the top: titles, data, then totals.
    options.constant_memory = LXW_TRUE;
    Workbook workbook;
    const QByteArray temporaryName = QFile::encodeName(target.path());
    workbook.book = workbook_new_opt(temporaryName.constData(), &options);
    if (!workbook.book)
        cannotWrite(path, QStringLiteral("a planilha não pôde ser criada"));
    // A sheet name holds at most 31 characters, and some, such as "/" or "?", are refused. The
    // library then returns null and its default name is used.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.book, utf8ForXml(document.caption.left(31)).constData());
    if (!sheet)
        sheet = workbook_add_worksheet(workbook.book, nullptr);

    lxw_format *title = workbook_add_format(workbook.book);
    format_set_bold(title);
    format_set_bg_color(title, 0xE1E1E1);
    format_set_bottom(title, LXW_BORDER_THIN);
    lxw_format *totals = workbook_add_format(workbook.book);
    format_set_bold(totals);
    format_set_top(totals, LXW_BORDER_THIN);
    const QLocale locale;
    const QByteArray dateOnly = spreadsheetFormat(locale.dateFormat(QLocale::ShortFormat), false).toUtf8();
    const QByteArray dateTime = dateOnly + ' ' + spreadsheetFormat(locale.timeFormat(QLocale::LongFormat), true).toUtf8();
    lxw_format *dateFormat = workbook_add_format(workbook.book);
    format_set_num_format(dateFormat, dateOnly.constData());
    lxw_format *dateTimeFormat = workbook_add_format(workbook.book);
    format_set_num_format(dateTimeFormat, dateTime.constData());

    // Each number column's own format, and the same in bold for its total.
    std::vector<lxw_format *> numberFormats, totalFormats;
    // The column's own format wins over the field's DisplayFormat. Without either, numbers get no
    // format and the total gets the plain `totals` one. Both lists take one entry per column, as
    // they are indexed by column below.
    for (const GridOutput::Column &column : document.columns) {
        QString format = column.numberFormat;
        if (format.isEmpty() && isNumberField(column))
            format = static_cast<const TFloatField *>(column.field)->DisplayFormat();
        lxw_format *number = nullptr, *total = totals;
        if (!format.isEmpty()) {
            number = workbook_add_format(workbook.book);
            format_set_num_format(number, format.toUtf8().constData());
            total = workbook_add_format(workbook.book);
            format_set_num_format(total, format.toUtf8().constData());
            format_set_bold(total);
            format_set_top(total, LXW_BORDER_THIN);
        }
        numberFormats.push_back(number);
        totalFormats.push_back(total);
    }

    const auto columnCount = lxw_col_t(document.columns.size());
    for (lxw_col_t c = 0; c < columnCount; ++c) {
        const GridOutput::Column &column = document.columns[c];
        check(worksheet_write_string(sheet, 0, c, utf8ForXml(column.title).constData(), title), path);
        // The library measures widths in characters: 64 designed pixels give about 9.1, and 30
        // give the minimum of 6.
        worksheet_set_column(sheet, c, c, std::max(6.0, column.width / 7.0), nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);

    // Totals computed here are stored as the formulas' results, for readers that do not
    // recalculate.
    std::vector<double> sums(columnCount, 0.0);
    const bool finished = Progress::Run(QStringLiteral("Exportando para XLSX\u2026"), document.rowCount, [&](int done) {
        const int end = std::min(document.rowCount, done + rowsPerStep);
        for (int row = done; row < end; ++row) {
            const auto sheetRow = lxw_row_t(row + 1);
            for (lxw_col_t c = 0; c < columnCount; ++c) {
                const GridOutput::Column &column = document.columns[c];
                const TField *field = column.field;
                // The cell is left unwritten, so it is truly empty in the sheet rather than zero
                // or an empty text.
                if (!field || field->IsNullAt(row))
                    continue;
                lxw_error error = LXW_NO_ERROR;
                // When `number` has no value for the row, the shown text is written and adds
                // nothing to the sum. Texts need no apostrophe here, because a string cell is not
                // evaluated.
                if (column.number) {
                    if (const std::optional<double> value = column.number(row)) {
                        error = worksheet_write_number(sheet, sheetRow, c, *value, numberFormats[c]);
                        sums[c] += *value;
                    } else {
                        error = worksheet_write_string(sheet, sheetRow, c, utf8ForXml(cellText(column, row)).constData(), nullptr);
                    }
                } else if (field->DataType() == ftFloat) {
                    const double value = field->AsFloatAt(row);
                    error = worksheet_write_number(sheet, sheetRow, c, value, numberFormats[c]);
                    sums[c] += value;
                } else if (field->DataType() == ftDateTime) {
                    // A date is stored as its day number and becomes a date through the format
                    // alone; at midnight the time is left out.
                    const TDateTime value = field->AsDateTimeAt(row);
                    error = worksheet_write_number(sheet, sheetRow, c, value.Val,
                                                   value.isMidnight() ? dateFormat : dateTimeFormat);
                } else {
                    error = worksheet_write_string(sheet, sheetRow, c, utf8ForXml(cellText(column, row)).constData(), nullptr);
                }
                check(error, path);
            }
        }
        return end;
    });
    if (!finished)
        return Outcome::Cancelled;

    // Rows count from 0 here but from 1 in formulas. With 10 data rows, the titles are in row 1,
    // the data in rows 2 to 11 and the totals in row 12, index 11.
    const auto totalsRow = lxw_row_t(document.rowCount + 1);
    check(worksheet_write_string(sheet, totalsRow, 0, utf8ForXml(document.totalsLabel).constData(), totals), path);
    for (lxw_col_t c = 1; c < columnCount; ++c) {
        if (!document.columns[c].summed) {
            // A blank cell with the format carries the line above the totals across the whole row.
            worksheet_write_blank(sheet, totalsRow, c, totals);
            continue;
        }
        // SUBTOTAL with 9 adds up the rows that a filter leaves visible, so the total follows the
        // user's filtering.
        const QString range = QStringLiteral("%1%2:%1%3").arg(columnName(c)).arg(2).arg(document.rowCount + 1);
        const QByteArray formula = QStringLiteral("=SUBTOTAL(9,%1)").arg(range).toUtf8();
        check(worksheet_write_formula_num(sheet, totalsRow, c, formula.constData(), totalFormats[c], sums[c]), path);
    }
    // The file is written on closing, so the error must be checked here, and the rename must wait
    // for it.
    check(workbook.close(), path);
    target.commit();
    return Outcome::Written;
}

Outcome WritePdf(const Listing &listing, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    bool finished = false;
    {
        // The inner block ends the painter and the writer before finish() commits, because the
        // PDF's closing parts are written when painting ends.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        // Set before the painter starts, so that the first page already has the listing's size and
        // margins.
        writer.setPageLayout(listing.PageLayout());
        writer.setTitle(listing.Document().caption);
        writer.setCreator(listing.Document().systemName);
        QPainter painter(&writer);
        finished = Progress::Run(QStringLiteral("Gerando o PDF\u2026"), listing.PageCount(), [&](int page) {
            // Starting the painter opens the first page; a newPage() for it would leave a blank
            // sheet in front.
            if (page > 0)
                writer.newPage();
            listing.PaintPage(painter, page);
            return page + 1;
        });
        painter.end();
    }
    return finish(file, finished, path);
}

} // namespace GridExport
