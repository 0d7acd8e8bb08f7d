/*
 * Measures text in code points and finds where to cut it, by looking only at which bytes or units
 * begin a character.
 */
#include "TextLength.h"

namespace Wire::TextLength {

namespace {
bool startsSequence(char byte)
{
    // Continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}
} // namespace

qsizetype of(QByteArrayView utf8)
{
    qsizetype count = 0;
    for (char byte : utf8)
        count += startsSequence(byte);
    return count;
}

qsizetype of(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        // A surrogate without its partner counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return count;
}

qsizetype prefixBytes(QByteArrayView utf8, qsizetype maxCodePoints)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        // The cut is at the start after the last one allowed: for "aéb" and 2, at byte 3.
        if (startsSequence(utf8[i]) && count++ == maxCodePoints)
            return i;
    }
    return utf8.size();
}

} // namespace Wire::TextLength
