#include "FloatMask.h"

#include "SysUtils.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

[[noreturn]] void unsupported(const QString &mask)
{
    throw Exception(QStringLiteral("Formato de exibição \"%1\" não suportado.").arg(mask));
}

// Rounds the decimal digits `integer`.`decimals` to `places` decimals, half
// away from zero (the digits are the magnitude).
void roundDigits(std::string &integer, std::string &decimals, int places)
{
    if (int(decimals.size()) <= places)
        return;
    const bool up = decimals[size_t(places)] >= '5';
    decimals.resize(size_t(places));
    if (!up)
        return;
    for (std::string *part : {&decimals, &integer}) {
        for (auto digit = part->rbegin(); digit != part->rend(); ++digit) {
            if (*digit != '9') {
                ++*digit;
                return;
            }
            *digit = '0';
        }
    }
    integer.insert(integer.begin(), '1');
}

QString grouped(const std::string &integer, const QString &separator)
{
    QString out;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += separator;
        out += QLatin1Char(integer[i]);
    }
    return out;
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
            m_minIntegerDigits += zeroSeen ? 1 : 0;
        } else {
            unsupported(mask);
        }
    }
    for (qsizetype i = 0; i < decimalPart.size(); ++i) {
        if (decimalPart[i] == QLatin1Char('0'))
            m_minDecimals = int(i + 1);
        else if (decimalPart[i] != QLatin1Char('#'))
            unsupported(mask);
    }
    m_maxDecimals = int(decimalPart.size());
}

QString FloatMask::format(double value, const QLocale &locale) const
{
    if (!std::isfinite(value))
        return locale.toString(value);
    // The shortest decimal form that reads back as the same double, without exponent.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string_view text(buffer, size_t(result.ptr - buffer));
    const size_t point = text.find('.');
    std::string integer(text.substr(0, point));
    std::string decimals(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));

    roundDigits(integer, decimals, m_maxDecimals);
    while (int(decimals.size()) > m_minDecimals && decimals.back() == '0')
        decimals.pop_back();
    if (int(decimals.size()) < m_minDecimals)
        decimals.append(size_t(m_minDecimals) - decimals.size(), '0');
    const size_t firstSignificant = std::min(integer.find_first_not_of('0'), integer.size());
    integer.erase(0, firstSignificant);
    if (int(integer.size()) < m_minIntegerDigits)
        integer.insert(0, size_t(m_minIntegerDigits) - integer.size(), '0');

    const bool isZero = integer.find_first_not_of('0') == std::string::npos
        && decimals.find_first_not_of('0') == std::string::npos;
    QString out;
    if (std::signbit(value) && !isZero)
        out += locale.negativeSign();
    out += m_grouping ? grouped(integer, locale.groupSeparator()) : QString::fromLatin1(integer);
    if (!decimals.empty())
        out += locale.decimalPoint() + QString::fromLatin1(decimals);
    return out;
}
