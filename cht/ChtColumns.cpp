/*
 * Supplies the one fixed description of a CHT result row, as a shared list that callers read by
 * reference.
 */
#include "ChtColumns.h"

namespace Cht {

const QList<Wire::DataPacket::Column> &resultColumns()
{
    using Wire::DataPacket::ColumnKind;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes that first initialisation thread-safe. Position is meaning here: an entry
    // added, removed or moved changes the packet, and resultColumnCount has to agree. The DateTime
    // and Float entries give 0 as their size.
    static const QList<Wire::DataPacket::Column> columns = {
        {"NMFANTCLIE", ColumnKind::String, 50},
        {"NMFUNC", ColumnKind::String, 40},
        {"NRSEQUCHT", ColumnKind::String, 5},
        {"DTINCLCHT", ColumnKind::DateTime, 0},
        {"INICIOCSA", ColumnKind::DateTime, 0},
        {"FIMCSA", ColumnKind::DateTime, 0},
        {"NRPROPOSFAS", ColumnKind::String, 20},
        {"NRVERPROPFAS", ColumnKind::String, 2},
        {"CDTIPOSERV", ColumnKind::String, 3},
        {"NRSERVCONT", ColumnKind::String, 3},
        {"CDCLIENTE", ColumnKind::String, clientKeySize},
        {"NRINSJURCLIE", ColumnKind::String, 20},
        {"CDFUNC", ColumnKind::String, employeeKeySize},
        {"IDSTATUSCHT", ColumnKind::String, 1},
        {"NRLANCTONF", ColumnKind::String, 10},
        {"NRINVOICE", ColumnKind::String, 10},
        {"DSALTERACAOCHT", ColumnKind::String, 2000},
        {"QTHRAPROFATUCHT", ColumnKind::String, 14},
        {"QTHREXTRSERVCHT", ColumnKind::String, 14},
        {"VRFATU", ColumnKind::Float, 0},
        {"NMTIPOSERV", ColumnKind::String, 80},
    };
    return columns;
}

} // namespace Cht
