#pragma once

#include "CompanyConnection.h"
#include "ConsultaCHTFilter.h"

#include <optional>

// The CHT query for one filter: SQL text chosen from fixed pieces by the
// filter's shape only (four shapes: each key list "all" or not), so that
// each is prepared once per connection, and the values to bind, all as UTF-8
// text. A key list is one parameter, a JSON array of its keys, which the
// database itself unfolds: no limit on bound values or statement length
// applies, and the list never becomes SQL text. Rows come ordered by
// DTINCLCHT, NMFANTCLIE, NMFUNC, then the CHT's key (NRSEQUCHT first), so
// equal calls give equal packets.
namespace ConsultaCHTStatement {
PreparedQuery forFilter(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect);
// The values bound to each of the statements below, in placeholder order:
// the date range first.
QList<QByteArray> parameters(const ConsultaCHTFilter &filter);
// A range long enough to be planned for its own dates, and to be worth
// counting before it is read.
bool isLongRange(const ConsultaCHTFilter &filter);

// For a read split over several connections (docs/consulta-cht.md): the
// rows the filter selects, counted up to `atMost` (so the count costs no
// more than that many index entries); the DTINCLCHT of every `everyRows`-th
// of them in date order; and a piece of the filter's query, the half-open
// date range from one such point (the first: the query's own start) up to
// the next (the last: the query's own end). Rows of one DTINCLCHT always
// fall in one piece, and the order starts with DTINCLCHT, so the pieces'
// rows one after the other are the whole query's rows in its order. Equal
// points make empty pieces.
PreparedQuery rowCountUpTo(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect, qint64 atMost);
struct SampledQuery
{
    PreparedQuery query;
    qint64 every; // of its rows, keep every this many-th (CompanyConnection::texts)
};
SampledQuery splitPoints(const ConsultaCHTFilter &filter, CompanyConnection::Dialect dialect, qint64 everyRows);
PreparedQuery piece(const PreparedQuery &whole, const QByteArray &from, const std::optional<QByteArray> &to);
// Every shape, for a start-up check that the schema has what they read.
QList<PreparedQuery> allShapes(CompanyConnection::Dialect dialect);
} // namespace ConsultaCHTStatement
