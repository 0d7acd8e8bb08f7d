#pragma once

#include "DataPacket.h"

#include <QList>

// The 21 columns of a CHT result row, in packet order, with the names, kinds
// and sizes the client's result set declares.
namespace ConsultaCHTColumns {
const QList<DataPacket::Column> &all();
} // namespace ConsultaCHTColumns
