#include "PacketCells.h"

#include "SqlTimestamp.h"

namespace {

// The byte length of the first `maxChars` characters of UTF-8 text.
qsizetype prefixLength(const char *utf8, qsizetype length, int maxChars)
{
    int chars = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const bool continuation = (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
        if (!continuation && chars++ == maxChars)
            return i;
    }
    return length;
}

} // namespace

namespace PacketCells {

void addText(Wire::DataPacket::Writer &writer, const char *utf8, qsizetype length, int maxChars)
{
    // Never more characters than bytes: most cells need no counting.
    writer.addString(utf8, length <= maxChars ? length : prefixLength(utf8, length, maxChars));
}

void addTimestampText(Wire::DataPacket::Writer &writer, std::string_view text, const QByteArray &column)
{
    const std::optional<double> ole = SqlTimestamp::parseOle(text);
    if (!ole)
        throw Exception(QStringLiteral("O banco de dados contém uma data inválida em %1: \"%2\".")
                            .arg(QString::fromUtf8(column), QString::fromUtf8(text.data(), qsizetype(text.size()))));
    writer.addDateTime(*ole);
}

} // namespace PacketCells
