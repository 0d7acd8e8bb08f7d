#pragma once

#include "CompanyConnection.h"
#include "ConsultaCHTFilter.h"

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
// Every shape, for a start-up check that the schema has what they read.
QList<PreparedQuery> allShapes(CompanyConnection::Dialect dialect);
} // namespace ConsultaCHTStatement
