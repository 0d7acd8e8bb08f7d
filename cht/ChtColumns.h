#pragma once

#include "DataPacket.h"

#include <QList>

namespace Cht {

// The keys of the two lists a query narrows by, in characters.
inline constexpr int clientKeySize = 21;
inline constexpr int employeeKeySize = 10;

inline constexpr int resultColumnCount = 21;

// The 21 columns of a CHT result row, in packet order, with the names, kinds
// and sizes (in characters) the client's result set declares.
const QList<Wire::DataPacket::Column> &resultColumns();

} // namespace Cht
