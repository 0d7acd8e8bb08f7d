/*
 * Supplies the fixed column layout of a CHT result as one shared, read-only list.
 */
#include "ConsultaCHTColumns.h"

namespace ConsultaCHTColumns {

const QList<DataPacket::Column> &all()
{
    using DataPacket::ColumnKind;
    // Built on the first call, which C++ makes safe between threads, and kept until the process
    // ends, so callers may hold the reference. Order matters, because cells are matched to columns
    // by position. A size is given for text only, as the length at which it is cut; dates and
    // numbers carry 0.
    static const QList<DataPacket::Column> columns = {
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
        {"CDCLIENTE", ColumnKind::String, 21},
        {"NRINSJURCLIE", ColumnKind::String, 20},
        {"CDFUNC", ColumnKind::String, 10},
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

} // namespace ConsultaCHTColumns
