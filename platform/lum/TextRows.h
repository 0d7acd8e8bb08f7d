#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The rows of a statement of the shared data module as a data packet of
// text columns, named as the statement names them, in upper case; each value
// as QSqlQuery's QVariant::toString() gives it, in UTF-8. On SQLite the rows
// are read through its own API, so text goes from the file to the packet as
// the UTF-8 it is stored in; other drivers are read through QSqlQuery.
namespace TextRows {

// At most maxRecords rows, every row for 0. Raises Exception with the
// database's message when the statement fails.
QByteArray packet(const QSqlDatabase &database, const QString &sql, int maxRecords);

} // namespace TextRows
