#pragma once

#include "DataPacket.h"

#include <string_view>

// Conversions from what a database returns to packet cells, shared by the
// readers of every driver.
namespace PacketCells {
// Adds UTF-8 text cut to at most `maxChars` code points (Wire::TextLength):
// the client's fields hold no more, and SQLite does not enforce declared
// lengths.
void addText(Wire::DataPacket::Writer &writer, const char *utf8, qsizetype length, int maxChars);
// Adds a date-time stored as timestamp text; throws Exception naming the
// column when the text is not a timestamp.
void addTimestampText(Wire::DataPacket::Writer &writer, std::string_view text, const QByteArray &column);
} // namespace PacketCells
