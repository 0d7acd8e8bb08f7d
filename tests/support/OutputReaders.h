#pragma once

#include <QJsonDocument>
#include <QString>
#include <QStringList>

// What a user's tools read from the files the screens write: the text of a
// PDF (poppler's pdftotext), a page of it as a picture (pdftoppm), an XLSX
// as a spreadsheet sees it (Debian's openpyxl, through read_xlsx.py), a CSV split as
// a spreadsheet splits it. Each raises std::runtime_error when its tool fails.
namespace OutputReaders {

QString PdfText(const QString &pdf, bool layout = false);
int PdfPageCount(const QString &pdf);
// The page (1-based) at `dpi`.
QImage PdfPage(const QString &pdf, int page, int dpi);

// read_xlsx.py's JSON; `count` reads large files in read-only mode.
QJsonDocument Xlsx(const QString &path, bool count = false);

// Lines of fields, ";" between them, quotes doubled inside quoted fields,
// CRLF between lines; the byte-order mark is checked and dropped.
QList<QStringList> Csv(const QByteArray &bytes);

} // namespace OutputReaders
