/*
 * Writes text and timestamp cells through the caller's writer: text that is too long is cut, while
 * a timestamp that does not parse is an error.
 */
#include "PacketCells.h"

#include "SqlTimestamp.h"
#include "TextLength.h"

namespace PacketCells {

void addText(Wire::DataPacket::Writer &writer, const char *utf8, qsizetype length, int maxChars)
{
    // Never more code points than bytes: most cells need no counting.
    writer.addString(utf8, length <= maxChars ? length : Wire::TextLength::prefixBytes({utf8, length}, maxChars));
}

void addTimestampText(Wire::DataPacket::Writer &writer, std::string_view text, const QByteArray &column)
{
    const std::optional<double> ole = SqlTimestamp::parseOle(text);
    // Thrown before the writer is touched, so a bad value adds no cell.
    if (!ole)
        throw Exception(QStringLiteral("O banco de dados contém uma data inválida em %1: \"%2\".")
                            .arg(QString::fromUtf8(column), QString::fromUtf8(text.data(), qsizetype(text.size()))));
    writer.addDateTime(*ole);
}

} // namespace PacketCells
