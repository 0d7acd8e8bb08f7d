#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <limits>

// How each fuzz target reads its input: a few leading bytes that steer the
// run, then the bytes under test. The targets read inputs through these and
// the seed generator writes them through these, so the two cannot drift.
namespace FuzzInputs {

// The frame reader's input: its limit, the sizes in which the stream is
// handed over (cycled; a size of 0 is an empty read), then the stream.
//   u32 big-endian limit, u8 cut count, that many cut sizes, stream
struct FrameStream
{
    quint32 limit = 0;
    QByteArray cuts;
    QByteArray stream;

    static FrameStream from(QByteArrayView input);
    QByteArray toBytes() const;
};

// The data-packet reader's input: which text limits to read the rows with,
// then the packet.
//   u8 limits (see TextLimits), packet
enum class TextLimits : quint8 {
    None = 0,     // no limits
    Declared = 1, // each column's declared size
    Tight = 2,    // a small limit, the same for every column
};

struct Packet
{
    TextLimits limits = TextLimits::None;
    int tightLimit = 0; // for Tight: 0 to 7
    QByteArray packet;

    static Packet from(QByteArrayView input);
    QByteArray toBytes() const;
};

// The key-list parser's input: how the text is encoded, the longest key
// allowed, then the text.
//   u8 encoding (0: UTF-8, 1: UTF-16 in host order, any unpaired surrogate
//   kept), u8 longest key (0: no limit), text
enum class Encoding : quint8 { Utf8 = 0, Utf16 = 1 };

struct KeyText
{
    Encoding encoding = Encoding::Utf8;
    int maxKeyLength = std::numeric_limits<int>::max();
    QString text;

    static KeyText from(QByteArrayView input);
    QByteArray toBytes() const;
};

} // namespace FuzzInputs
