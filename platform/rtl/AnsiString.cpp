#include "AnsiString.h"

#include <array>

namespace {

// Code points of bytes 0x80..0x9F; the five bytes Windows leaves undefined map
// to the C1 control of the same value, as the system conversion does.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < highControls.size(); ++i)
        if (highControls[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

// One byte per code point: a character outside the Basic Multilingual Plane,
// two UTF-16 units, becomes one '?', as it is one character of the text.
QByteArray AnsiString::fromUnicode(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        *dst++ = encodeOne(c.unicode());
    }
    out.truncate(dst - out.constData());
    return out;
}

QString AnsiString::toUnicode(std::string_view windows1252)
{
    QString out(qsizetype(windows1252.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    for (unsigned char b : windows1252)
        *dst++ = QChar(b >= 0x80 && b < 0xA0 ? highControls[b - 0x80] : char16_t(b));
    return out;
}
