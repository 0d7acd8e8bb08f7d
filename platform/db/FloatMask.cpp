/*
 * Compiles a numeric display mask into digit counts and writes doubles by them. The constructor
 * reads the mask once, and appendTo() then leaves the object unchanged. For a finite number,
 * Digits supplies the decimal digits already rounded to the mask's decimals; appendTo() derives
 * sign, padding and grouping from them, extends the output once by the exact length and fills it
 * from left to right.
 */
#include "FloatMask.h"

#include "SysUtils.h"
#include "TextBuffer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <string_view>

namespace {

[[noreturn]] void unsupported(const QString &mask)
{
    throw Exception(QStringLiteral("Formato de exibição \"%1\" não suportado.").arg(mask));
}

// The shortest decimal form of a magnitude, digits only, rounded half away
// from zero to at most `places` decimals; a spare leading digit takes a carry.
struct Digits
{
    Digits(double magnitude, int places);

    std::string_view integer() const { return {m_buffer + m_integerAt, size_t(m_pointAt - m_integerAt)}; }
    std::string_view decimals() const { return {m_buffer + m_pointAt, size_t(m_end - m_pointAt)}; }
    // Drops trailing zeros down to `keep` decimals.
    void trimDecimals(int keep);

    // The spare, then at most 309 integer digits or 343 places and a point.
    char m_buffer[512];
    // Offsets into m_buffer, which keeps no point: the integer digits run from m_integerAt up to
    // m_pointAt, the decimals from there up to m_end.
    int m_integerAt = 0;
    int m_pointAt = 0;
    int m_end = 0;
};

Digits::Digits(double magnitude, int places)
{
    char *const digits = m_buffer + 1;
    const auto result = std::to_chars(digits, m_buffer + sizeof m_buffer, magnitude, std::chars_format::fixed);
    const int length = int(result.ptr - digits);
    const char *point = std::find(digits, result.ptr, '.');
    const int integerLength = int(point - digits);
    m_buffer[0] = '0';
    // Close up the point: integer digits, then the decimals.
    if (point != result.ptr)
        std::memmove(digits + integerLength, point + 1, size_t(length - integerLength - 1));
    m_pointAt = 1 + integerLength;
    m_end = point == result.ptr ? m_pointAt : 1 + length - 1;
    if (m_end - m_pointAt > places) {
        // The first dropped digit decides alone, on the decimal digits and not the binary value:
        // 1.005 to two decimals gives 1.01.
        const bool up = m_buffer[m_pointAt + places] >= '5';
        m_end = m_pointAt + places;
        // With 9.996 to two places, the buffer 09996 is cut to 0999, each 9 turns to 0 and the
        // carry lands in the spare, leaving 1000, read as 10 and 00.
        for (int at = m_end - 1; up && at >= 0; --at) {
            if (m_buffer[at] != '9') {
                ++m_buffer[at];
                break;
            }
            m_buffer[at] = '0';
        }
    }
    m_integerAt = m_buffer[0] == '0' ? 1 : 0;
}

void Digits::trimDecimals(int keep)
{
    while (m_end - m_pointAt > keep && m_buffer[m_end - 1] == '0')
        --m_end;
}

bool allZeros(std::string_view digits)
{
    return digits.find_first_not_of('0') == std::string_view::npos;
}

void put(char16_t *&at, const QString &text)
{
    std::copy(text.utf16(), text.utf16() + text.size(), at);
    at += text.size();
}

} // namespace

FloatMask::FloatMask(const QString &mask)
{
    const qsizetype point = mask.indexOf(QLatin1Char('.'));
    const QStringView integerPart = QStringView(mask).left(point < 0 ? mask.size() : point);
    const QStringView decimalPart = point < 0 ? QStringView() : QStringView(mask).mid(point + 1);
    if (mask.isEmpty() || (integerPart.isEmpty() && decimalPart.isEmpty()))
        unsupported(mask);
    bool zeroSeen = false;
    for (QChar c : integerPart) {
        if (c == QLatin1Char(','))
            m_grouping = true;
        else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Every placeholder from the first '0' on is a digit always shown.
            zeroSeen = zeroSeen || c == QLatin1Char('0');
            // The mask 0,### thus asks for four digits and shows 5 as 0,005 in an English locale.
            m_minIntegerDigits += zeroSeen ? 1 : 0;
        } else {
            unsupported(mask);
        }
    }
    for (qsizetype i = 0; i < decimalPart.size(); ++i) {
        // The last '0' sets the minimum, so a '#' before it counts as well: 0.#0 always shows two
        // decimals.
        if (decimalPart[i] == QLatin1Char('0'))
            m_minDecimals = int(i + 1);
        else if (decimalPart[i] != QLatin1Char('#'))
            unsupported(mask);
    }
    m_maxDecimals = int(decimalPart.size());
}

FloatMask::Symbols::Symbols(const QLocale &locale)
    : locale(locale), negativeSign(locale.negativeSign()), groupSeparator(locale.groupSeparator()),
      decimalPoint(locale.decimalPoint())
{
}

QString FloatMask::format(double value, const QLocale &locale) const
{
    QString out;
    appendTo(out, value, Symbols(locale));
    return out;
}

void FloatMask::appendTo(QString &out, double value, const Symbols &symbols) const
{
    if (!std::isfinite(value)) {
        out += symbols.locale.toString(value);
        return;
    }
    // The shortest decimal form that reads back as the same double, without exponent.
    Digits digits(std::fabs(value), m_maxDecimals);
    // Trimmed after rounding, since a carry can leave new zeros: 1.999 under 0.## becomes 2.00 and
    // then 2.
    digits.trimDecimals(m_minDecimals);
    std::string_view integer = digits.integer();
    // The lone 0 of 0.5 goes too, and the padding brings it back only if the integer part of the
    // mask has a '0'. When all digits are zeros the search gives npos, which min() cuts to the
    // size.
    integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
    const std::string_view decimals = digits.decimals();
    const int zeroPadding = std::max(0, m_minIntegerDigits - int(integer.size()));
    const int decimalPadding = std::max(0, m_minDecimals - int(decimals.size()));
    // Judged on the rounded digits: -0.004 to two decimals is all zeros and loses its sign.
    const bool negative = std::signbit(value) && !(allZeros(integer) && allZeros(decimals));
    const qsizetype integerDigits = qsizetype(integer.size()) + zeroPadding;
    const qsizetype groups = m_grouping && integerDigits > 0 ? (integerDigits - 1) / 3 : 0;
    const qsizetype decimalDigits = qsizetype(decimals.size()) + decimalPadding;

    // put() and the loops below write through a bare pointer with no bound, so this sum must match
    // them character for character; a change to one needs the other.
    char16_t *at = TextBuffer::extend(out, (negative ? symbols.negativeSign.size() : 0) + integerDigits
                                               + groups * symbols.groupSeparator.size()
                                               + (decimalDigits ? symbols.decimalPoint.size() + decimalDigits : 0));
    if (negative)
        put(at, symbols.negativeSign);
    for (qsizetype i = 0; i < integerDigits; ++i) {
        // For 1234567 the separators go before 2 and 5, where 6 and 3 digits remain; padding zeros
        // count as digits.
        if (groups && i > 0 && (integerDigits - i) % 3 == 0)
            put(at, symbols.groupSeparator);
        *at++ = i < zeroPadding ? u'0' : char16_t(integer[size_t(i - zeroPadding)]);
    }
    if (decimalDigits == 0)
        return;
    put(at, symbols.decimalPoint);
    for (char digit : decimals)
        *at++ = char16_t(digit);
    for (int i = 0; i < decimalPadding; ++i)
        *at++ = u'0';
}
