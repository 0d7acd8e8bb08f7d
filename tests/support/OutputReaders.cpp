/*
 * Reads generated PDF, XLSX and CSV output back, so that tests can check the content and not the
 * raw bytes. PDF and XLSX go through external programs started by `run`, which returns their
 * standard output or throws; these programs must be installed where the tests run. CSV is split
 * here, in a single pass over the text.
 */
#include "OutputReaders.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace OutputReaders {

namespace {

// The wait comes first, since the exit status and code mean something only after the end. A
// program that cannot be started fails the wait too.
QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return process.readAllStandardOutput();
}

} // namespace

QString PdfText(const QString &pdf, bool layout)
{
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    // The dash makes pdftotext write to standard output, where `run` collects the text.
    arguments << pdf << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), arguments));
}

int PdfPageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    // The line looks like "Pages:          3"; the number is what follows the six-character label.
    for (const QString &line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    throw std::runtime_error("pdfinfo gave no page count");
}

QImage PdfPage(const QString &pdf, int page, int dpi)
{
    // The folder and the picture file vanish on return, so the image is loaded before that. With
    // -singlefile the name gets no page number and is just page.png.
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QJsonDocument Xlsx(const QString &path, bool count)
{
    QStringList arguments{QStringLiteral(COT_READ_XLSX), path};
    if (count)
        arguments << QStringLiteral("count");
    return QJsonDocument::fromJson(run(QStringLiteral("/usr/bin/python3"), arguments));
}

// `quoted` tells whether separators and line breaks count as plain text. The line a;"b;""c""" with
// its CRLF gives two fields, a and b;"c".
QList<QStringList> Csv(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        throw std::runtime_error("CSV without its byte-order mark");
    const QString text = QString::fromUtf8(bytes.mid(3));
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Must come before the test for a single quote, or a doubled quote would close the
            // field. The second of the pair is skipped.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            // A CR or LF that is not part of a CRLF pair also lands here and stays in the field.
            field += c;
        }
    }
    // Only a CRLF empties both, so anything left over is an unfinished line. Nothing after the
    // byte-order mark gives an empty list.
    if (!field.isEmpty() || !fields.isEmpty())
        throw std::runtime_error("CSV whose last line has no CRLF");
    return lines;
}

} // namespace OutputReaders
