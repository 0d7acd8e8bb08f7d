#include "AnsiString.h"

#include "TextBuffer.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Code points of bytes 0x80..0x9F; the five bytes Windows leaves undefined map
// to the C1 control of the same value, as the system conversion does.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (size_t i = 0; i < highControls.size(); ++i)
        if (highControls[i] == c)
            return char(0x80 + i);
    return '?';
}

// The character a code point reads back as once held in the code page.
char16_t shownOne(char32_t c)
{
    const char byte = encodeOne(c);
    return byte == '?' ? u'?' : char16_t(c);
}

// Reads one well-formed UTF-8 sequence of more than one byte at `at`, and
// moves past it. False for anything else: a malformed sequence is left to
// QString's decoder and its own rules. Well-formed means no overlong forms,
// no surrogates, nothing past U+10FFFF.
bool decodeSequence(const unsigned char *&at, const unsigned char *end, char32_t &c)
{
    const unsigned char lead = *at;
    int extra = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    if (end - at <= extra)
        return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = at[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    at += extra + 1;
    return true;
}

// Copies the ASCII run at `at`, moving both past it: most of any text, so
// sixteen bytes at a time where SSE2 is there.
template <typename Unit>
void copyAscii(const unsigned char *&at, const unsigned char *end, Unit *&dst)
{
#if defined(__SSE2__)
    for (; end - at >= 16; at += 16, dst += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        if (_mm_movemask_epi8(bytes))
            break;
        if constexpr (sizeof(Unit) == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), bytes);
        } else {
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
        }
    }
    // Short texts, most cells, eight bytes at a time.
    if (end - at >= 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(at));
        if (!(_mm_movemask_epi8(bytes) & 0xFF)) {
            if constexpr (sizeof(Unit) == 1)
                _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), bytes);
            else
                _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
            at += 8;
            dst += 8;
        }
    }
#endif
    while (at < end && *at < 0x80)
        *dst++ = Unit(*at++);
}

// Writes one unit per code point of well-formed UTF-8 to `dst`: an ASCII
// byte as it is, any other code point as `convert` makes it. Returns the end
// of what it wrote, or nullptr for text that is not well formed, or that
// starts with a byte-order mark (QString's decoder has its own rule for one).
template <typename Unit, typename Convert>
Unit *decodeUtf8(QByteArrayView utf8, Unit *dst, Convert convert)
{
    const auto *at = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = at + utf8.size();
    if (end - at >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF)
        return nullptr;
    while (at < end) {
        copyAscii(at, end, dst);
        if (at == end)
            break;
        char32_t c;
        if (!decodeSequence(at, end, c))
            return nullptr;
        *dst++ = convert(c);
    }
    return dst;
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

AnsiString AnsiString::fromUtf8(QByteArrayView utf8)
{
    QByteArray out(utf8.size(), Qt::Uninitialized); // never more code points than bytes
    const char *end = decodeUtf8(utf8, out.data(), encodeOne);
    if (!end)
        return AnsiString(QString::fromUtf8(utf8));
    out.truncate(end - out.constData());
    return fromBytes(std::move(out));
}

void AnsiString::appendUtf8AsShown(QByteArrayView utf8, QString &out)
{
    if (utf8.isEmpty())
        return;
    const qsizetype start = out.size();
    char16_t *first = TextBuffer::extend(out, utf8.size()); // never more code points than bytes
    const char16_t *end = decodeUtf8(utf8, first, shownOne);
    if (!end) {
        out.truncate(start);
        out.append(fromUtf8(utf8).toQString());
        return;
    }
    out.truncate(start + (end - first));
}
