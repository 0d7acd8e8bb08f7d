#include "ConsultaCHTStatement.h"

#include "SqlTimestamp.h"

namespace {

// Column for column the order of Cht::resultColumns(). The amount is cast so
// that both databases hand over a binary double.
const char selectAndJoins[] =
    "SELECT C.NMFANTCLIE, F.NMFUNC, T.NRSEQUCHT, T.DTINCLCHT, T.INICIOCSA, T.FIMCSA, T.NRPROPOSFAS,"
    " T.NRVERPROPFAS, T.CDTIPOSERV, T.NRSERVCONT, T.CDCLIENTE, C.NRINSJURCLIE, T.CDFUNC, T.IDSTATUSCHT,"
    " T.NRLANCTONF, T.NRINVOICE, T.DSALTERACAOCHT, T.QTHRAPROFATUCHT, T.QTHREXTRSERVCHT,"
    " CAST(T.VRFATU AS DOUBLE PRECISION), S.NMTIPOSERV"
    " FROM CHT T"
    " JOIN CLIENTE C ON C.CDCLIENTE = T.CDCLIENTE"
    " JOIN FUNCIONARIO F ON F.CDFUNC = T.CDFUNC"
    " JOIN TIPOSERVICO S ON S.CDTIPOSERV = T.CDTIPOSERV"
    " WHERE T.DTINCLCHT >= ? AND T.DTINCLCHT < ?"
    " AND T.IDSTATUSCHT IN (?, ?, ?, ?)";

const char orderBy[] =
    " ORDER BY T.DTINCLCHT, C.NMFANTCLIE, F.NMFUNC, T.NRSEQUCHT, T.NRPROPOSFAS, T.NRVERPROPFAS, T.CDTIPOSERV,"
    " T.NRSERVCONT";

constexpr int statusPlaceholders = 4;

QByteArray startOf(const QDate &day)
{
    return SqlTimestamp::format(QDateTime(day, QTime(0, 0), Qt::UTC)).toUtf8();
}

QByteArray keyCondition(const char *column, const QString &table)
{
    return QByteArray(" AND T.") + column + " IN (SELECT CHAVE FROM " + table.toUtf8() + ')';
}

} // namespace

ConsultaCHTStatement ConsultaCHTStatement::forFilter(const ConsultaCHTFilter &filter, const QString &clientTable,
                                                     const QString &employeeTable)
{
    ConsultaCHTStatement statement;
    statement.sql = selectAndJoins;
    if (!filter.clients.all)
        statement.sql += keyCondition("CDCLIENTE", clientTable);
    if (!filter.employees.all)
        statement.sql += keyCondition("CDFUNC", employeeTable);
    statement.sql += orderBy;

    // Whole days: from the first day's midnight up to, not including, the
    // midnight after the last day.
    statement.parameters = {startOf(filter.firstDay), startOf(filter.lastDay.addDays(1))};
    // One statement shape for any number of statuses: the list repeats its last.
    for (int i = 0; i < statusPlaceholders; ++i)
        statement.parameters.append(
            QByteArray(1, Cht::letter(filter.statuses[std::min<int>(i, int(filter.statuses.size()) - 1)])));
    return statement;
}
