#pragma once

#include <QByteArrayView>
#include <QStringView>

// The one unit of text length on both sides: code points. A column's size,
// a key's limit, the server's cut and the client's check all count them, so a
// character outside the Basic Multilingual Plane is one character everywhere
// (two UTF-16 units, four UTF-8 bytes), as it is one 8-bit character once a
// field holds it. UTF-8 is counted by its sequence starts, without decoding:
// for valid text that is exactly its code points.
namespace Wire::TextLength {

qsizetype of(QByteArrayView utf8);
// A surrogate pair counts once, as its code point.
qsizetype of(QStringView text);
// How many bytes the first `maxCodePoints` code points of `utf8` take: a cut
// there never falls inside a sequence.
qsizetype prefixBytes(QByteArrayView utf8, qsizetype maxCodePoints);

} // namespace Wire::TextLength
