/*
 * Joins the SQL lines, runs them over the resolved connection and loads the rows as one packet
 * into the inner dataset, which the query owns as its component.
 */
#include "ADOIBQuery.h"

#include "SysUtils.h"
#include "TextRows.h"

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
    // Closed before anything can fail, so a missing connection or a bad statement leaves no rows
    // of the previous run.
    m_query->Close();
    const QSqlDatabase database = connection().Database();
    QByteArray rows;
    try {
        rows = TextRows::packet(database, m_sql.join(QLatin1Char('\n')), m_maxRecords);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("%1: %2").arg(Name(), error.Message()));
    }
    m_query->SetData(Variant(rows));
}

// Cuts only what this call appended: with Size 5 and 3 characters already in `out`, it ends with 8
// at most. A negative Size cuts nothing.
void TADOIBStringField::AppendFormattedText(int row, QString &out) const
{
    const qsizetype start = out.size();
    TStringField::AppendFormattedText(row, out);
    if (Size() >= 0 && out.size() - start > Size())
        out.truncate(start + Size());
}
