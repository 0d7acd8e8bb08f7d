#include "Field.h"

#include "DataSet.h"
#include "SysUtils.h"

#include <QLocale>

#include <algorithm>

namespace {

// The locale's long time format without its time-zone designator: the
// stored dates carry no zone, and pt_BR then reads "HH:mm:ss".
QString timeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            out += c;
    }
    return out.simplified();
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; });
}

} // namespace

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
    if (m_dataSet)
        m_dataSet->addField(this);
}

std::optional<int> TField::currentRow() const
{
    return m_dataSet ? m_dataSet->ActiveRow() : std::nullopt;
}

Wire::DataPacket::Cell TField::CellAt(int row) const
{
    if (!m_dataSet || !m_dataSet->Active())
        return {};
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
    QString text = FormatDisplayText(row);
    if (OnGetText && m_dataSet) {
        const TDataSet::PaintingRow reading(*m_dataSet, row);
        OnGetText(const_cast<TField *>(this), text, true);
    }
    return text;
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
    const QByteArrayView utf8 = CellAt(row).utf8;
    // Plain ASCII is the same in both encodings, and it is most of what is stored.
    if (isAscii(utf8))
        return AnsiString::fromBytes(utf8.toByteArray());
    return AnsiString(QString::fromUtf8(utf8));
}

QString TStringField::FormatDisplayText(int row) const
{
    return AsStringAt(row).toQString();
}

// ---- TDateTimeField

TDateTimeField::TDateTimeField(TComponent *AOwner) : TField(AOwner, ftDateTime) {}

QString TDateTimeField::DisplayTextOf(TDateTime value)
{
    const QLocale locale;
    const QString date = locale.toString(value.date(), QLocale::ShortFormat);
    if (value.isMidnight())
        return date;
    return date + QLatin1Char(' ') + locale.toString(value.time(), timeFormatWithoutZone(locale));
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
    return AnsiString(FormatDisplayText(row));
}

QString TDateTimeField::FormatDisplayText(int row) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    return cell.isNull ? QString() : DisplayTextOf(TDateTime(cell.number));
}

// ---- TFloatField

TFloatField::TFloatField(TComponent *AOwner) : TField(AOwner, ftFloat) {}

void TFloatField::SetDisplayFormat(const QString &format)
{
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
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return AnsiString(locale.toString(cell.number, 'g', QLocale::FloatingPointShortest));
}

QString TFloatField::FormatDisplayText(int row) const
{
    const Wire::DataPacket::Cell cell = CellAt(row);
    if (cell.isNull)
        return {};
    return m_mask ? m_mask->format(cell.number) : AsStringAt(row).toQString();
}
