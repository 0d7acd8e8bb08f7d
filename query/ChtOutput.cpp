/*
 * Turns a CHT query's filter, totals and status pictures into words, table rows and extra columns
 * for a GridOutput document. Describe brings it together: it restyles the status column, appends
 * the hours, amount, note and invoice columns, then fills in the filter lines, the summary and the
 * totals label. Column callbacks run later, row by row, through pointers to the data set's fields
 * and a reference to Lights, so both must outlive the document's use. Counts and dates are written
 * in the default QLocale.
 */
#include "ChtOutput.h"

#include "DataSet.h"
#include "ExtCtrls.h"
#include "Field.h"
#include "KeyList.h"

#include <QLocale>

namespace ChtOutput {

namespace {

constexpr int namesShown = 6;

// Describes one list parameter: "T" means all, an empty list none, and a text that KeyList cannot
// parse is shown as it stands. Eight keys under "Clientes" give "Clientes (8): ", the first six
// names, then " e mais 2".
QString listWords(const QString &label, const AnsiString &parameter, const QList<ChtGroup> &groups)
{
    const QString text = parameter.toQString();
    if (text == QLatin1String("T"))
        return label + QStringLiteral(": todos");
    QStringList keys;
    try {
        keys = Wire::KeyList::parse(text);
    } catch (const Exception &) {
        return label + QStringLiteral(": ") + text;
    }
    if (keys.isEmpty())
        return label + QStringLiteral(": nenhum");
    QHash<QString, QString> names;
    for (const ChtGroup &group : groups)
        names.insert(group.key, group.name);
    QStringList shown;
    // A key with no group in the totals has no name to look up, so the key itself is shown.
    for (const QString &key : keys.mid(0, namesShown))
        shown.append(names.value(key, key));
    QString words = shown.join(QStringLiteral(", "));
    if (keys.size() > namesShown)
        words += QStringLiteral(" e mais %1").arg(QLocale().toString(keys.size() - namesShown));
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside a
    // client's name is left alone.
    return QStringLiteral("%1 (%2): %3").arg(label, QLocale().toString(keys.size()), words);
}

QString periodWords(const TFiltro &filtro)
{
    const QLocale locale;
    // A Val of 0 counts as a date not set; the period is called not informed when both are 0.
    if (filtro.DtCHTInicial.Val == 0 && filtro.DtCHTFinal.Val == 0)
        return QStringLiteral("Período: não informado");
    return QStringLiteral("Período: de %1 a %2")
        .arg(locale.toString(filtro.DtCHTInicial.date(), QLocale::ShortFormat),
             locale.toString(filtro.DtCHTFinal.date(), QLocale::ShortFormat));
}

QString situationWords(const TFiltro &filtro)
{
    QStringList names;
    try {
        for (Cht::Status status : Cht::parseSituationCode(filtro.Situacao.toQString()))
            names.append(Cht::statusName(status));
    } catch (const Exception &) {
        // A situation code that cannot be parsed reads the same as an empty one, so a bad filter
        // does not stop the output.
        return QStringLiteral("Situações: não informadas");
    }
    if (names.isEmpty())
        return QStringLiteral("Situações: não informadas");
    return QStringLiteral("Situações: ") + names.join(QStringLiteral(", "));
}

// The cells follow the order of the titles in SummaryTable: label, count, normal hours, extra
// hours, amount. Change both together.
QStringList sumsRow(const QString &label, const ChtSums &sums, const ChtTotals &totals)
{
    return {label, QLocale().toString(sums.count), totals.hoursText(sums.normalMinutes),
            totals.hoursText(sums.extraMinutes), totals.amountText(sums.amount)};
}

GridOutput::Column extraColumn(const TDataSet &set, const char *field, const char *title, int width)
{
    GridOutput::Column column;
    column.field = set.FieldByName(QLatin1String(field));
    // The titles are UTF-8 literals, some with characters outside ASCII such as "Nº", hence
    // fromUtf8.
    column.title = QString::fromUtf8(title);
    column.width = width;
    return column;
}

// Hours as a spreadsheet's durations: days, shown as hours and minutes.
std::function<std::optional<double>(int)> hoursNumber(const TField *field)
{
    // The lambda keeps the field's pointer and reads the row when called. Hours that cannot be
    // read give no number rather than 0.
    return [field](int row) -> std::optional<double> {
        const auto hours = Cht::hoursOf(field->AsStringAt(row).toQString());
        if (!hours)
            return std::nullopt;
        // 90 minutes become 90 / 1440 = 0.0625 of a day.
        return double(hours->minutes) / (24.0 * 60.0);
    };
}

} // namespace

Lights::Lights(const std::array<const TImage *, 4> &images)
{
    for (size_t i = 0; i < images.size(); ++i) {
        // ARGB32 gives the copy an alpha channel to write to, whatever format the picture came in.
        const QImage picture = images[i]->Picture().Image().convertToFormat(QImage::Format_ARGB32);
        QImage transparent = picture;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == qRgb(128, 128, 0))
                    transparent.setPixel(x, y, qRgba(0, 0, 0, 0));
        m_images[i] = transparent;
    }
}

QImage Lights::Of(const QString &status) const
{
    const std::optional<Cht::Status> known = Cht::statusOf(status);
    if (!known)
        return {};
    // The position in Cht::statuses is the index into m_images, so the constructor's pictures must
    // come in that same order. The returned QImage shares its pixels with the stored one.
    return m_images[size_t(std::find(Cht::statuses.begin(), Cht::statuses.end(), *known) - Cht::statuses.begin())];
}

void ShowSituationWords(TStringField &status)
{
    // A status that Cht::statusOf does not know leaves Text as the handler received it.
    status.OnGetText = [](TField *Sender, QString &Text, bool) {
        if (const auto known = Cht::statusOf(Sender->AsString().toQString()))
            Text = Cht::statusName(*known);
    };
}

QStringList FilterLines(const TFiltro &filtro, const ChtTotals &totals)
{
    return {listWords(QStringLiteral("Clientes"), filtro.Clientes, totals.byClient),
            listWords(QStringLiteral("Funcionários"), filtro.Funcionarios, totals.byEmployee), periodWords(filtro),
            situationWords(filtro)};
}

QString TotalsLine(const ChtTotals &totals)
{
    QString line = QStringLiteral("%1   Hr. Normal: %2   Hr. Extra: %3   Valor a Faturar: %4")
                       .arg(totals.countText(totals.all.count), totals.hoursText(totals.all.normalMinutes),
                            totals.hoursText(totals.all.extraMinutes), totals.amountText(totals.all.amount));
    // The note on unreadable hours appears only when there are some, so the line stays short
    // otherwise.
    if (totals.all.unreadableHours > 0)
        line += QStringLiteral("   (%1 sem horas legíveis)").arg(QLocale().toString(totals.all.unreadableHours));
    return line;
}

GridOutput::Table SummaryTable(const ChtTotals &totals)
{
    GridOutput::Table table;
    table.title = QStringLiteral("Totais");
    table.titles = {QStringLiteral("Situação"), QStringLiteral("CHTs"), QStringLiteral("Hr. Normal"),
                    QStringLiteral("Hr. Extra"), QStringLiteral("Valor a Faturar")};
    // bySituation runs parallel to Cht::statuses. Situations without a CHT are left out, while the
    // total row below is added even when the count is 0.
    for (size_t i = 0; i < Cht::statuses.size(); ++i)
        if (totals.bySituation[i].count > 0)
            table.rows.append(sumsRow(Cht::statusName(Cht::statuses[i]), totals.bySituation[i], totals));
    table.rows.append(sumsRow(QStringLiteral("Total"), totals.all, totals));
    return table;
}

void Describe(GridOutput::Document &document, const TDataSet &set, const ChtTotals &totals, const TFiltro &filtro,
              const Lights &lights)
{
    for (GridOutput::Column &column : document.columns) {
        if (!column.field || column.field->FieldName() != QLatin1String("IDSTATUSCHT"))
            continue;
        column.title = QStringLiteral("Situação");
        column.width = 100;
        // Copied out because the callback must not hold `column`: it refers to an element of
        // document.columns, which may move when columns are appended below.
        const TField *status = column.field;
        column.picture = [status, &lights](int row) { return lights.Of(status->AsStringAt(row).toQString()); };
    }
    GridOutput::Column normal = extraColumn(set, "QTHRAPROFATUCHT", "Hr. Normal", 70);
    GridOutput::Column extra = extraColumn(set, "QTHREXTRSERVCHT", "Hr. Extra", 70);
    // Both hour columns get the same settings through pointers to the locals, which must happen
    // before they are copied into the document.
    for (GridOutput::Column *hours : {&normal, &extra}) {
        hours->alignment = Qt::AlignRight;
        hours->number = hoursNumber(hours->field);
        // The brackets keep hours counting past a day: 30 hours are stored as 1.25 and shown as
        // 30:00, where a plain hour format would show 6:00.
        hours->numberFormat = QStringLiteral("[h]:mm");
        hours->summed = true;
    }
    GridOutput::Column amount = extraColumn(set, "VRFATU", "Valor a Faturar", 90);
    amount.alignment = Qt::AlignRight;
    amount.summed = true;
    GridOutput::Column note = extraColumn(set, "NRLANCTONF", "Nº Nota Fiscal", 80);
    GridOutput::Column invoice = extraColumn(set, "NRINVOICE", "Invoice", 80);
    note.listed = invoice.listed = false;
    // Appends five columns on each call, so Describe should run once per document. They come after
    // the status loop, which looks only at the columns already there.
    document.columns << normal << extra << amount << note << invoice;
    document.filterLines = FilterLines(filtro, totals);
    document.summary = SummaryTable(totals);
    document.totalsLabel = QStringLiteral("Total (%1)").arg(totals.countText(totals.all.count));
}

} // namespace ChtOutput
