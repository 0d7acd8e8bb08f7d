#pragma once

#include "DBClient.h"
#include "DBGeral.h"

#include <QStringList>

class TADOIBStringField;

// A read-only query of the library with an ADO and a native path, both to
// the same connection here. Opening runs the statement and fills the inner
// dataset `Query`, which data sources use; closing empties it.
class TADOIBQuery : public TComponent
{
public:
    explicit TADOIBQuery(TComponent *AOwner);

    QStringList &SQL() { return m_sql; }
    // References to components of a data module, "module.component", resolved
    // when the query opens: the data module may come later than the screen.
    void SetADOConnection(const QString &reference) { m_adoConnection = reference; }
    void SetDataBase(const QString &reference) { m_database = reference; }
    void SetTransaction(const QString &reference) { m_transaction = reference; }
    // 0 reads every row.
    void SetADOMaxRecords(int maxRecords) { m_maxRecords = maxRecords; }

    // Runs the statement afresh; a failure leaves the query closed and raises.
    void Open();
    void Close() { m_query->Close(); }
    bool Active() const { return m_query->Active(); }

    TClientDataSet *Query() const { return m_query; }

private:
    TADOConnection &connection() const;

    QStringList m_sql;
    QString m_adoConnection;
    QString m_database;
    QString m_transaction;
    int m_maxRecords = 0;
    TClientDataSet *m_query;
};

// A persistent text field of a TADOIBQuery, with the width the list shows.
// A column of the table may be wider than the field: the value stays whole,
// so a key read from it is exact, and what is shown is cut to Size.
class TADOIBStringField : public TStringField
{
public:
    using TStringField::TStringField;
    int DisplayWidth() const { return m_displayWidth ? m_displayWidth : Size(); }
    void SetDisplayWidth(int width) { m_displayWidth = width; }

protected:
    void AppendFormattedText(int row, QString &out) const override;

private:
    int m_displayWidth = 0;
};
