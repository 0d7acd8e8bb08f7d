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

// The date range's two placeholders come first: a piece of a split read is
// the same statement with a narrower range.
const char dateAndStatus[] =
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

// The conditions on the CHT table alone, aliased T.
QByteArray conditions(bool allClients, bool allEmployees, CompanyConnection::Dialect dialect)
{
    QByteArray sql = dateAndStatus;
    if (!allClients)
        sql += keyCondition("CDCLIENTE", dialect);
    if (!allEmployees)
        sql += keyCondition("CDFUNC", dialect);
    return sql;
}

// Each shape's text is built once for the process; every call shares it.
const QByteArray &shape(bool allClients, bool allEmployees, CompanyConnection::Dialect dialect)
{
    static const std::array<QByteArray, 8> shapes = [] {
        std::array<QByteArray, 8> built;
        for (int i = 0; i < 8; ++i) {
            const auto dialect = i & 4 ? CompanyConnection::Dialect::PostgreSQL : CompanyConnection::Dialect::SQLite;
            built[size_t(i)] = select + QByteArray(joins(dialect)) + conditions(i & 1, i & 2, dialect) + orderBy;
        }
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
    query.parameters = parameters(filter);
    query.planning = planningFor(filter);
    return query;
}

bool isLongRange(const ConsultaCHTFilter &filter)
{
    return planningFor(filter) == PreparedQuery::Planning::ForTheseValues;
}

PreparedQuery rowCountUpTo(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect, qint64 atMost)
{
    PreparedQuery query;
    query.sql = "SELECT COUNT(*) FROM (SELECT 1 FROM CHT T"
                + conditions(filter.clients.all, filter.employees.all, dialect) + " LIMIT ?) R";
    query.parameters = parameters(filter);
    query.parameters.append(QByteArray::number(atMost));
    return query;
}

SampledQuery splitPoints(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect, qint64 everyRows)
{
    const QByteArray where = conditions(filter.clients.all, filter.employees.all, dialect);
    // SQLite walks the date index fastest itself; PostgreSQL keeps the rows
    // it skips on its side of the link.
    if (dialect == CompanyConnection::Dialect::SQLite)
        return {{"SELECT T.DTINCLCHT FROM CHT T" + where + " ORDER BY T.DTINCLCHT", parameters(filter)}, everyRows};
    SampledQuery sampled{{"SELECT D FROM (SELECT T.DTINCLCHT AS D, ROW_NUMBER() OVER (ORDER BY T.DTINCLCHT) AS N"
                          " FROM CHT T" + where + ") R WHERE N % ? = 0 ORDER BY D",
                          parameters(filter)},
                         1};
    sampled.query.parameters.append(QByteArray::number(everyRows));
    return sampled;
}

PreparedQuery piece(const PreparedQuery &whole, const QByteArray &from, const std::optional<QByteArray> &to)
{
    PreparedQuery piece = whole;
    // A piece holds a few thousand rows: the plan made once suits it.
    piece.planning = PreparedQuery::Planning::Once;
    piece.parameters[0] = from;
    if (to)
        piece.parameters[1] = *to;
    return piece;
}

QList<QByteArray> parameters(const ConsultaCHTFilter &filter)
{
    // Whole days: from the first day's midnight up to, not including, the
    // midnight after the last day.
    QList<QByteArray> parameters = {SqlTimestamp::midnightOf(filter.firstDay),
                                    SqlTimestamp::midnightOf(filter.lastDay.addDays(1))};
    // One statement shape for any number of statuses: the list repeats its last.
    for (int i = 0; i < statusPlaceholders; ++i)
        parameters.append(
            QByteArray(1, Cht::letter(filter.statuses[std::min<int>(i, int(filter.statuses.size()) - 1)])));
    if (!filter.clients.all)
        parameters.append(jsonArray(filter.clients.keys));
    if (!filter.employees.all)
        parameters.append(jsonArray(filter.employees.keys));
    return parameters;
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
