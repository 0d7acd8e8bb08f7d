#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The rows of a statement of the shared data module as a data packet of
// text columns, named as the statement names them, in upper case; each value
// as QSqlQuery's QVariant::toString() gives it, in UTF-8. On SQLite and
// PostgreSQL the rows are read through their own APIs, so text goes from the
// database to the packet as the UTF-8 it comes in (a PostgreSQL result with
// a column of a type the Qt driver converts on its own terms, numeric or
// boolean or dates, is read again through QSqlQuery); other drivers are read
// through QSqlQuery.
namespace TextRows {

// At most maxRecords rows, every row for 0. Raises Exception with the
// database's message when the statement fails.
QByteArray packet(const QSqlDatabase &database, const QString &sql, int maxRecords);

} // namespace TextRows
