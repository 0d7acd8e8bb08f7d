/*
 * Builds a four-field client data set in memory, fills it from an encoded packet and describes it
 * as a GridOutput document. The constructor makes the fields, load replaces the rows, and document
 * wraps the result with titles, widths, sums and a number rule for the hours. Call load first:
 * document takes the row count at that moment, and its columns point at this fixture's fields, so
 * it must not outlive the fixture.
 */
#pragma once

#include "DBClient.h"
#include "GridOutput.h"
#include "PacketBuilder.h"
#include "TDateTime.h"

#include <QDateTime>

// A set of awkward rows and the document the outputs are given for it:
// NOME text, DATA date-time, VALOR an amount, HORAS hours as text that the
// files carry as a number.
struct OutputFixture
{
    // The set already exists here through its default initialiser. Field names and text sizes must
    // agree with columns().
    OutputFixture()
    {
        nome = new TStringField(set);
        nome->SetFieldName(QStringLiteral("NOME"));
        nome->SetSize(80);
        data = new TDateTimeField(set);
        data->SetFieldName(QStringLiteral("DATA"));
        valor = new TFloatField(set);
        valor->SetFieldName(QStringLiteral("VALOR"));
        valor->SetDisplayFormat(QStringLiteral("#,###,##0.00"));
        horas = new TStringField(set);
        horas->SetFieldName(QStringLiteral("HORAS"));
        horas->SetSize(10);
    }

    // Each row given to load lists its values in this order.
    static QList<Wire::DataPacket::Column> columns()
    {
        using Wire::DataPacket::ColumnKind;
        return {{"NOME", ColumnKind::String, 80}, {"DATA", ColumnKind::DateTime, 0}, {"VALOR", ColumnKind::Float, 0},
                {"HORAS", ColumnKind::String, 10}};
    }
    // Returns days as a double with the time as the fraction, so adding 1 moves to the next day
    // and noon adds 0.5.
    static double date(int y, int m, int d, int h = 0, int min = 0)
    {
        return TDateTime::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min))).Val;
    }

    void load(const PacketBuilder::Rows &rows) { set->SetData(Variant(PacketBuilder::build(columns(), rows))); }

    // Quotes, separators, line breaks, accents, a formula, blanks, negative
    // and empty amounts, a control character.
    void loadAwkward()
    {
        using PacketBuilder::Null;
        // Tests address cells by position, so the order of these rows matters. 0.004 and -0.001
        // both show as zero at two decimals, and "7,50" and "x" have no colon and so give no
        // hours. The last text is split after \x01 because the a of "aqui" would otherwise count
        // as a hex digit.
        load({{QByteArray("Aspas \"duplas\" e 'simples'"), date(2024, 1, 2, 12, 0), 1234.56, QByteArray("08:30")},
              {QByteArray("ponto;e;vírgula"), date(2024, 1, 1), -1200.5, QByteArray("-1:15")},
              {QByteArray("linha\nquebrada\r\ncom CRLF"), date(2023, 12, 31, 23, 59), 0.0, QByteArray("0:00")},
              {QByteArray("Acentuação: ção, ü, ñ, €"), Null{}, Null{}, Null{}},
              {QByteArray(""), date(2024, 2, 29), 0.004, QByteArray("")},
              {QByteArray("=HYPERLINK(\"http://x\")"), date(2024, 3, 1), 1e6, QByteArray("100:05")},
              {QByteArray(" espaço nas pontas "), date(2024, 3, 2), 2.675, QByteArray("7,50")},
              {QByteArray("controle\x01" "aqui"), date(2024, 3, 3), -0.001, QByteArray("x")}});
    }

    GridOutput::Document document() const
    {
        GridOutput::Document doc;
        doc.systemName = QStringLiteral("Gestão de Serviços");
        doc.caption = QStringLiteral("Consulta de Teste");
        doc.code = QStringLiteral("TST00001");
        doc.filterLines = {QStringLiteral("Clientes: todos"), QStringLiteral("Período: de 01/01/2024 a 31/03/2024")};
        auto column = [](const char *title, TField *field, int width, Qt::Alignment alignment = Qt::AlignLeft) {
            GridOutput::Column made;
            made.title = QString::fromUtf8(title);
            made.field = field;
            made.width = width;
            made.alignment = alignment;
            return made;
        };
        GridOutput::Column name = column("Nome", nome, 200);
        GridOutput::Column when = column("Data", data, 90);
        GridOutput::Column amount = column("Valor", valor, 80, Qt::AlignRight);
        amount.summed = true;
        GridOutput::Column hours = column("Horas", horas, 60, Qt::AlignRight);
        // Copied into a local so that the lambda holds the field pointer itself and not this.
        const TStringField *hoursField = horas;
        hours.number = [hoursField](int row) -> std::optional<double> {
            const QString text = hoursField->AsStringAt(row).toQString();
            const qsizetype colon = text.indexOf(u':');
            bool ok1 = false, ok2 = false;
            const int h = text.left(colon).toInt(&ok1), m = text.mid(colon + 1).toInt(&ok2);
            // Without a colon, left(-1) yields the whole text, so "7" would parse as both hours
            // and minutes; the colon test rejects it.
            if (colon < 0 || !ok1 || !ok2)
                return std::nullopt;
            // The minutes take the sign of the hours: "-1:15" gives -60 - 15 = -75. The text is
            // checked for a minus as well because "-0:30" parses to hour 0, which has lost its
            // sign.
            const int minutes = h < 0 || text.startsWith(u'-') ? h * 60 - m : h * 60 + m;
            return minutes / 1440.0;
        };
        // The brackets let hours run past 24: "100:05" is 6005 minutes, about 4.17 days, and shows
        // as 100:05.
        hours.numberFormat = QStringLiteral("[h]:mm");
        hours.summed = true;
        doc.columns = {name, when, amount, hours};
        doc.rowCount = set->RecordCount();
        doc.summary = {QStringLiteral("Totais"), {QStringLiteral("Grupo"), QStringLiteral("Valor")},
                       {{QStringLiteral("Todos"), QStringLiteral("1.036,23")}}};
        doc.totalsLabel = QStringLiteral("Total");
        return doc;
    }

    // Must stay above set, whose initialiser takes its address.
    TComponent owner{nullptr};
    TClientDataSet *set = new TClientDataSet(&owner);
    TStringField *nome;
    TDateTimeField *data;
    TFloatField *valor;
    TStringField *horas;
};
