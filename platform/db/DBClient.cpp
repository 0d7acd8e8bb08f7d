/*
 * Loads data packets into an in-memory table and reads cells back out of it. An assignment closes
 * the set, drops the old rows, pairs every declared field with a packet column, reads the rows and
 * opens the set again. The pairing is written into the fields as a storage index, so a cell read
 * needs no search by name. It outlives the load and is redone when the column headers or the field
 * list change.
 */
#include "DBClient.h"

#include <algorithm>

namespace {

Wire::DataPacket::ColumnKind kindOf(TFieldType type)
{
    switch (type) {
    case ftString: return Wire::DataPacket::ColumnKind::String;
    case ftDateTime: return Wire::DataPacket::ColumnKind::DateTime;
    case ftFloat: return Wire::DataPacket::ColumnKind::Float;
    }
    return Wire::DataPacket::ColumnKind::String;
}

} // namespace

TClientDataSet::TClientDataSet(TComponent *AOwner) : TDataSet(AOwner) {}

Wire::DataPacket::Cell TClientDataSet::StoredCell(const TField &field, int row) const
{
    // A field that joined the set after the last match still has index -1; it raises here instead
    // of reaching the table with a negative column.
    const int column = StorageIndex(field);
    if (column < 0)
        throw Exception(QStringLiteral("O campo \"%1\" foi declarado depois da carga dos dados.").arg(field.FieldName()));
    return m_table.cell(row, column);
}

void TClientDataSet::matchColumns(const Wire::DataPacket::Reader &reader)
{
    // Before the first match m_matchedFields holds no value and so equals no version, which forces
    // the matching.
    if (m_matchedFields == FieldsVersion() && reader.columnHeaders() == m_matchedHeaders)
        return;
    // Built aside first: if a column is missing or of another kind, the exception leaves the old
    // bindings and the record of what they were made for in step.
    std::vector<FieldColumn> fieldColumns = columnsOfFields(reader.columns());
    for (const FieldColumn &match : fieldColumns)
        BindStorage(*match.field, match.column);
    m_fieldColumns = std::move(fieldColumns);
    m_matchedHeaders = reader.columnHeaders().toByteArray();
    m_matchedFields = FieldsVersion();
}

// Each field's column in the packet; the packet decides nothing about the
// field list, so its extra columns are simply not looked at.
std::vector<TClientDataSet::FieldColumn> TClientDataSet::columnsOfFields(const QList<Wire::DataPacket::Column> &columns) const
{
    std::vector<FieldColumn> fieldColumns;
    for (TField *field : Fields()) {
        const QByteArray name = field->FieldName().toUtf8();
        const auto it = std::find_if(columns.begin(), columns.end(), [&](const Wire::DataPacket::Column &column) {
            return column.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == columns.end())
            throw Exception(QStringLiteral("O pacote de dados não traz a coluna \"%1\".").arg(field->FieldName()));
        const Wire::DataPacket::ColumnKind expected = kindOf(field->DataType());
        if (it->kind != expected)
            throw Exception(QStringLiteral("A coluna \"%1\" do pacote de dados é de %2, mas o campo é de %3.")
                                .arg(field->FieldName(), Wire::DataPacket::kindName(it->kind), Wire::DataPacket::kindName(expected)));
        fieldColumns.push_back({field, int(it - columns.begin())});
    }
    return fieldColumns;
}

// Texts longer than their field are refused rather than cut: nothing the
// server sends is dropped without a word, and it is expected to send none.
QList<int> TClientDataSet::textLimits(const QList<Wire::DataPacket::Column> &columns,
                                      const std::vector<FieldColumn> &fieldColumns)
{
    QList<int> limits(columns.size(), -1);
    // Two fields of the same name share a column, and the wider one sets its limit: sizes 20 and
    // 40 give 40.
    for (const FieldColumn &match : fieldColumns)
        if (match.field->DataType() == ftString)
            limits[match.column] = std::max(limits[match.column], match.field->Size());
    return limits;
}

void TClientDataSet::SetData(const Variant &packet)
{
    // Closing comes before the rows go, so handlers told of it find a closed set. Clearing the
    // table before any check is what leaves the set without rows when a later step raises.
    Close();
    m_table = Wire::DataPacket::Table();
    if (packet.IsEmpty() || packet.IsNull())
        return;
    if (packet.VarType() != varArrayOfByte)
        throw Exception(QStringLiteral("O valor atribuído não é um pacote de dados."));
    Wire::DataPacket::Reader reader(packet.toByteArray());
    matchColumns(reader);
    m_table = reader.readRows(m_longText == LongText::Refuse ? textLimits(reader.columns(), m_fieldColumns) : QList<int>(),
                              packet.Notes());
    Open();
}
