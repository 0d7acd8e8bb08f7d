/*
 * Turns raw fuzz bytes into the three input structs and back. Each from() takes input of any
 * length: one too short for its leading bytes gives the default struct, and a steering byte
 * outside its range is folded or clamped, not refused. Each toBytes() writes the layout that
 * from() reads.
 */
#include "FuzzInputs.h"

#include <QtEndian>

#include <cstring>

namespace FuzzInputs {

FrameStream FrameStream::from(QByteArrayView input)
{
    FrameStream parsed;
    if (input.size() < 5)
        return parsed;
    parsed.limit = qFromBigEndian<quint32>(input.data());
    // The count byte is clamped to what is there: a count of 200 in 8 bytes of input gives 3 cuts
    // and an empty stream.
    const qsizetype cutCount = std::min<qsizetype>(quint8(input[4]), input.size() - 5);
    parsed.cuts = input.sliced(5, cutCount).toByteArray();
    parsed.stream = input.sliced(5 + cutCount).toByteArray();
    return parsed;
}

QByteArray FrameStream::toBytes() const
{
    QByteArray bytes(5, Qt::Uninitialized);
    qToBigEndian(limit, bytes.data());
    bytes[4] = char(quint8(cuts.size()));
    return bytes + cuts.left(255) + stream;
}

Packet Packet::from(QByteArrayView input)
{
    Packet parsed;
    if (input.isEmpty())
        return parsed;
    const quint8 mode = quint8(input[0]);
    // Mode 7 gives 7 % 3 = 1, Declared, and 7 / 3 = 2 as tight limit; toBytes() packs them back as
    // 1 + 3 * 2.
    parsed.limits = TextLimits(mode % 3);
    parsed.tightLimit = (mode / 3) % 8;
    parsed.packet = input.sliced(1).toByteArray();
    return parsed;
}

QByteArray Packet::toBytes() const
{
    return char(quint8(limits) + 3 * tightLimit) + packet;
}

KeyText KeyText::from(QByteArrayView input)
{
    KeyText parsed;
    if (input.size() < 2)
        return parsed;
    parsed.encoding = Encoding(quint8(input[0]) % 2);
    if (quint8(input[1]) != 0)
        parsed.maxKeyLength = quint8(input[1]);
    const QByteArrayView text = input.sliced(2);
    if (parsed.encoding == Encoding::Utf8) {
        parsed.text = QString::fromUtf8(text);
    } else {
        // An odd last byte is dropped.
        parsed.text.resize(text.size() / 2);
        std::memcpy(parsed.text.data(), text.data(), size_t(parsed.text.size()) * 2);
    }
    return parsed;
}

QByteArray KeyText::toBytes() const
{
    QByteArray bytes(2, Qt::Uninitialized);
    bytes[0] = char(encoding);
    bytes[1] = char(maxKeyLength > 255 ? 0 : maxKeyLength);
    if (encoding == Encoding::Utf8)
        return bytes + text.toUtf8();
    return bytes + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace FuzzInputs
