/*
 * Turns the cells of a dataset into values and display texts. The readers without an argument ask
 * the set for its active row and pass it to the ...At(row) forms, which fetch the stored cell
 * through CellAt(). Display text takes the same way through the kind's AppendFormattedText(), and
 * OnGetText has the last word on it. A field and its set know each other, so SetDataSet() updates
 * both sides, also when the field is built and destroyed.
 */
#include "Field.h"

#include "DataSet.h"
#include "DisplayLocale.h"
#include "SysUtils.h"
#include "TextBuffer.h"

#include <QLocale>

#include <algorithm>

TField::TField(TComponent *AOwner, TFieldType dataType) : TComponent(AOwner), m_dataType(dataType)
{
    SetDataSet(dynamic_cast<TDataSet *>(AOwner));
}

TField::~TField()
{
    SetDataSet(nullptr);
}

void TField::SetDataSet(TDataSet *dataSet)
{
    if (m_dataSet)
        m_dataSet->removeField(this);
    m_dataSet = dataSet;
    // The index belongs to the old set's storage, so it goes back to unbound before addField()
    // sees the field.
    m_storageIndex = -1;
    if (m_dataSet)
        m_dataSet->addField(this);
}

void TField::SetFieldName(const QString &name)
{
    m_fieldName = name;
    if (m_dataSet)
        m_dataSet->fieldsChanged();
}

std::optional<int> TField::currentRow() const
{
    return m_dataSet ? m_dataSet->ActiveRow() : std::nullopt;
}

Wire::DataPacket::Cell TField::CellAt(int row) const
{
    if (!m_dataSet || !m_dataSet->Active())
        return {};
    // Rows count from 0 here but from 1 in the message: row 5 of a set of 5 records is reported as
    // 6.
    if (row < 0 || row >= m_dataSet->RecordCount())
        throw Exception(QStringLiteral("Registro %1 fora do intervalo do campo \"%2\" (%3 registros).")
                            .arg(row + 1).arg(m_fieldName).arg(m_dataSet->RecordCount()));
    return m_dataSet->StoredCell(*this, m_dataSet->StoredRow(row));
}

void TField::conversionError(const char *kind) const
{
    throw Exception(QStringLiteral("O campo \"%1\" não pode ser lido como %2.").arg(m_fieldName, QString::fromUtf8(kind)));
}

bool TField::IsNullAt(int row) const { return CellAt(row).isNull; }
// Reached by kinds that do not override the reader, such as a string field. It raises even for a
// null cell, while AsFloat() without a current row returns 0 before getting here.
double TField::AsFloatAt(int) const { conversionError("número"); }
TDateTime TField::AsDateTimeAt(int) const { conversionError("data e hora"); }

bool TField::IsNull() const
{
    const auto row = currentRow();
    return !row || IsNullAt(*row);
}

AnsiString TField::AsString() const
{
    const auto row = currentRow();
    return row ? AsStringAt(*row) : AnsiString();
}

double TField::AsFloat() const
{
    const auto row = currentRow();
    return row ? AsFloatAt(*row) : 0.0;
}

TDateTime TField::AsDateTime() const
{
    const auto row = currentRow();
    return row ? AsDateTimeAt(*row) : TDateTime();
}

QString TField::DisplayTextAt(int row) const
{
    QString text;
    AppendFormattedText(row, text);
    if (OnGetText && m_dataSet) {
        // The handler may use the readers without an argument, which follow the set's active row;
        // `reading` has to live until the handler returns so that they read `row`.
        const TDataSet::PaintingRow reading(*m_dataSet, row);
        OnGetText(const_cast<TField *>(this), text, true);
    }
    return text;
}

void TField::AppendDisplayTextAt(int row, QString &out) const
{
    // A handler gets one cell's text and may replace it whole, so it works on a string of its own;
    // `out` may already hold other cells.
    if (OnGetText && m_dataSet)
        out += DisplayTextAt(row);
    else
        AppendFormattedText(row, out);
}

QString TField::DisplayText() const
{
    const auto row = currentRow();
    return row ? DisplayTextAt(*row) : QString();
}

// ---- TStringField

TStringField::TStringField(TComponent *AOwner) : TField(AOwner, ftString)
{
    SetSizeValue(20);
}

AnsiString TStringField::AsStringAt(int row) const
{
    return AnsiString::fromUtf8(CellAt(row).utf8);
}

void TStringField::AppendFormattedText(int row, QString &out) const
{
    AnsiString::appendUtf8AsShown(CellAt(row).utf8, out);
}

// ---- TDateTimeField

TDateTimeField::TDateTimeField(TComponent *AOwner) : TField(AOwner, ftDateTime) {}

QString TDateTimeField::DisplayTextOf(TDateTime value)
{
    QString text;
    AppendDisplayTextOf(value, text);
    return text;
}

void TDateTimeField::AppendDisplayTextOf(TDateTime value, QString &out)
{
    const DisplayLocale &locale = DisplayLocale::current();
    DisplayLocale::Text text;
    locale.appendShortDate(value.date(), text);
    // A value of 2.25 shows the date, a space and 6 o'clock; a value of 2 shows the date alone.
    if (const QTime time = value.time(); time != QTime(0, 0)) {
        text.append(u' ');
        locale.appendLongTime(time, text);
    }
    std::copy(text.begin(), text.end(), TextBuffer::extend(out, text.size()));
}

TDateTime TDateTimeField::AsDateTimeAt(int row) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    return cell.isNull ? TDateTime() : TDateTime(cell.number);
}

double TDateTimeField::AsFloatAt(int row) const
{
    return AsDateTimeAt(row).Val;
}

AnsiString TDateTimeField::AsStringAt(int row) const
{
    QString text;
    AppendFormattedText(row, text);
    return AnsiString(text);
}

void TDateTimeField::AppendFormattedText(int row, QString &out) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    if (!cell.isNull)
        AppendDisplayTextOf(TDateTime(cell.number), out);
}

// ---- TFloatField

TFloatField::TFloatField(TComponent *AOwner) : TField(AOwner, ftFloat) {}

void TFloatField::SetDisplayFormat(const QString &format)
{
    // The mask is compiled first: if FloatMask raises, the old mask and the old format text both
    // stay. An empty format clears the mask and never reaches FloatMask, which refuses it.
    m_mask = format.isEmpty() ? std::nullopt : std::optional<FloatMask>(FloatMask(format));
    m_displayFormat = format;
}

double TFloatField::AsFloatAt(int row) const
{
    return CellAt(row).number;
}

AnsiString TFloatField::AsStringAt(int row) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    if (cell.isNull)
        return {};
    // Under pt_BR 1234.5 reads as 1234,5 and not 1.234,5.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return AnsiString(locale.toString(cell.number, 'g', QLocale::FloatingPointShortest));
}

void TFloatField::AppendFormattedText(int row, QString &out) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    // Without this return a mask such as 0.00 would show a null cell as a number.
    if (cell.isNull)
        return;
    if (m_mask)
        m_mask->appendTo(out, cell.number, DisplayLocale::current().numbers());
    else
        out += AsStringAt(row).toQString();
}
