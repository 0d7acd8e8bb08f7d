#include "ConsultaCHTStatement.h"

#include "SqlTimestamp.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>

namespace {

// Column for column the order of Cht::resultColumns(). The amount is cast so
// that both databases hand over a binary double.
const char select[] =
    "SELECT C.NMFANTCLIE, F.NMFUNC, T.NRSEQUCHT, T.DTINCLCHT, T.INICIOCSA, T.FIMCSA, T.NRPROPOSFAS,"
    " T.NRVERPROPFAS, T.CDTIPOSERV, T.NRSERVCONT, T.CDCLIENTE, C.NRINSJURCLIE, T.CDFUNC, T.IDSTATUSCHT,"
    " T.NRLANCTONF, T.NRINVOICE, T.DSALTERACAOCHT, T.QTHRAPROFATUCHT, T.QTHREXTRSERVCHT,"
    " CAST(T.VRFATU AS DOUBLE PRECISION), S.NMTIPOSERV"
    " FROM CHT T";

// SQLite's CROSS JOIN keeps CHT the outer loop, found through one of its
// indexes, whatever statistics the file holds: after ANALYZE, SQLite once
// preferred to walk every employee and took ten times as long for one day.
const char *joins(CompanyConnection::Dialect dialect)
{
    return dialect == CompanyConnection::Dialect::SQLite
               ? " CROSS JOIN CLIENTE C ON C.CDCLIENTE = T.CDCLIENTE"
                 " CROSS JOIN FUNCIONARIO F ON F.CDFUNC = T.CDFUNC"
                 " CROSS JOIN TIPOSERVICO S ON S.CDTIPOSERV = T.CDTIPOSERV"
               : " JOIN CLIENTE C ON C.CDCLIENTE = T.CDCLIENTE"
                 " JOIN FUNCIONARIO F ON F.CDFUNC = T.CDFUNC"
                 " JOIN TIPOSERVICO S ON S.CDTIPOSERV = T.CDTIPOSERV";
}

const char where[] =
    " WHERE T.DTINCLCHT >= ? AND T.DTINCLCHT < ?"
    " AND T.IDSTATUSCHT IN (?, ?, ?, ?)";

const char orderBy[] =
    " ORDER BY T.DTINCLCHT, C.NMFANTCLIE, F.NMFUNC, T.NRSEQUCHT, T.NRPROPOSFAS, T.NRVERPROPFAS, T.CDTIPOSERV,"
    " T.NRSERVCONT";

constexpr int statusPlaceholders = 4;
// Up to this many days past the first, a range holds few enough rows to be
// joined by key; past the longest, a range is planned for its own dates: the
// plan made once suits the shorter ones users mostly ask for, and a long
// range is better read whole (a parallel scan) than through the date index.
constexpr qint64 byKeyDays = 1;
constexpr qint64 longRangeDays = 92;

// The keys of a JSON array parameter, as rows of one text column.
QByteArray keyCondition(const char *column, CompanyConnection::Dialect dialect)
{
    const char *keys = dialect == CompanyConnection::Dialect::SQLite
                           ? "SELECT value FROM json_each(?)"
                           : "SELECT jsonb_array_elements_text(CAST(? AS JSONB))";
    return QByteArray(" AND T.") + column + " IN (" + keys + ')';
}

QByteArray buildShape(bool allClients, bool allEmployees, CompanyConnection::Dialect dialect)
{
    QByteArray sql = QByteArray(select) + joins(dialect) + where;
    if (!allClients)
        sql += keyCondition("CDCLIENTE", dialect);
    if (!allEmployees)
        sql += keyCondition("CDFUNC", dialect);
    return sql + orderBy;
}

// Each shape's text is built once for the process; every call shares it.
const QByteArray &shape(bool allClients, bool allEmployees, CompanyConnection::Dialect dialect)
{
    static const std::array<QByteArray, 8> shapes = [] {
        std::array<QByteArray, 8> built;
        for (int i = 0; i < 8; ++i)
            built[size_t(i)] = buildShape(i & 1, i & 2,
                                          i & 4 ? CompanyConnection::Dialect::PostgreSQL
                                                : CompanyConnection::Dialect::SQLite);
        return built;
    }();
    return shapes[size_t(int(allClients) | int(allEmployees) << 1
                         | int(dialect == CompanyConnection::Dialect::PostgreSQL) << 2)];
}

QByteArray jsonArray(const QStringList &keys)
{
    return QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact);
}

PreparedQuery::Planning planningFor(const ConsultaCHTFilter &filter)
{
    const qint64 days = filter.firstDay.daysTo(filter.lastDay);
    if (days <= byKeyDays)
        return PreparedQuery::Planning::OnceByKey;
    return days < longRangeDays ? PreparedQuery::Planning::Once : PreparedQuery::Planning::ForTheseValues;
}

} // namespace

namespace ConsultaCHTStatement {

PreparedQuery forFilter(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect)
{
    PreparedQuery query;
    query.sql = shape(filter.clients.all, filter.employees.all, dialect);
    // Whole days: from the first day's midnight up to, not including, the
    // midnight after the last day.
    query.parameters = {SqlTimestamp::midnightOf(filter.firstDay),
                        SqlTimestamp::midnightOf(filter.lastDay.addDays(1))};
    // One statement shape for any number of statuses: the list repeats its last.
    for (int i = 0; i < statusPlaceholders; ++i)
        query.parameters.append(
            QByteArray(1, Cht::letter(filter.statuses[std::min<int>(i, int(filter.statuses.size()) - 1)])));
    if (!filter.clients.all)
        query.parameters.append(jsonArray(filter.clients.keys));
    if (!filter.employees.all)
        query.parameters.append(jsonArray(filter.employees.keys));
    query.planning = planningFor(filter);
    return query;
}

QList<PreparedQuery> allShapes(CompanyConnection::Dialect dialect)
{
    QList<PreparedQuery> shapes;
    for (bool allClients : {true, false})
        for (bool allEmployees : {true, false})
            shapes.append({shape(allClients, allEmployees, dialect), {}});
    return shapes;
}

} // namespace ConsultaCHTStatement
