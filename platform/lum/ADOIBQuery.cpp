#include "ADOIBQuery.h"

#include "DataPacket.h"
#include "SysUtils.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The rows of an executed query as a data packet of text columns, so the
// inner dataset loads them like any other packet.
QByteArray textPacket(QSqlQuery &query, int maxRecords)
{
    const QSqlRecord record = query.record();
    QList<Wire::DataPacket::Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i).toUpper().toUtf8(), Wire::DataPacket::ColumnKind::String, 0});
    Wire::DataPacket::Writer writer(columns);
    for (int rows = 0; query.next() && (maxRecords == 0 || rows < maxRecords); ++rows)
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                writer.addNull();
            else
                writer.addString(value.toString().toUtf8());
        }
    return writer.finish();
}

} // namespace

TADOIBQuery::TADOIBQuery(TComponent *AOwner) : TComponent(AOwner), m_query(new TClientDataSet(this))
{
    m_query->SetName(QStringLiteral("Query"));
    m_query->SetLongText(TClientDataSet::LongText::Keep);
}

// Both paths lead to one connection: the ADO one, else the database's.
TADOConnection &TADOIBQuery::connection() const
{
    if (!m_adoConnection.isEmpty())
        return DBGeral::Resolve<TADOConnection>(m_adoConnection);
    if (!m_database.isEmpty())
        if (TADOConnection *connection = DBGeral::Resolve<TDatabase>(m_database).Connection())
            return *connection;
    throw Exception(QStringLiteral("%1: nenhuma conexão de banco de dados foi definida.").arg(Name()));
}

void TADOIBQuery::Open()
{
    m_query->Close();
    QSqlQuery query(connection().Database());
    query.setForwardOnly(true);
    if (!query.exec(m_sql.join(QLatin1Char('\n'))))
        throw Exception(QStringLiteral("%1: %2").arg(Name(), query.lastError().text()));
    m_query->SetData(Variant(textPacket(query, m_maxRecords)));
}

void TADOIBStringField::AppendFormattedText(int row, QString &out) const
{
    const qsizetype start = out.size();
    TStringField::AppendFormattedText(row, out);
    if (Size() >= 0 && out.size() - start > Size())
        out.truncate(start + Size());
}
