#pragma once

#include "ConsultaCHTFilter.h"

#include <QByteArray>
#include <QList>

// The CHT query for one filter: SQL text with "?" placeholders, chosen from
// fixed pieces by the filter's shape only, and the values to bind, all as
// UTF-8 text. Rows come ordered by DTINCLCHT, NMFANTCLIE, NMFUNC, then the
// CHT's key (NRSEQUCHT first), so equal calls give equal packets.
struct ConsultaCHTStatement
{
    QByteArray sql;
    QList<QByteArray> parameters;

    // The key lists, when not "all", are read from the named key tables.
    static ConsultaCHTStatement forFilter(const ConsultaCHTFilter &filter, const QString &clientTable,
                                          const QString &employeeTable);
};
