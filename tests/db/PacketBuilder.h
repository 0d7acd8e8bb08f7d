#pragma once

#include "DataPacket.h"

#include <QByteArray>
#include <QList>

#include <variant>
#include <vector>

// Small packets written through the real writer, for tests.
namespace PacketBuilder {

struct Null {};
// A text (UTF-8), a number (for a date-time or float column) or null.
using Value = std::variant<Null, QByteArray, double>;
using Rows = std::vector<std::vector<Value>>;

QByteArray build(const QList<DataPacket::Column> &columns, const Rows &rows);

// NOME text(10), DATA date-time, VALOR float: the columns most tests use.
QList<DataPacket::Column> sampleColumns();

} // namespace PacketBuilder
