/*
 * Turns hour texts into signed whole minutes and back. hoursOf trims the text, takes off a leading
 * minus and lets the presence of a colon choose between the clock and decimal readers, which both
 * rely on digitsOf to refuse anything but plain digits. The form found travels with the minutes,
 * so a total can be written in the same form.
 */
#include "ChtHours.h"

#include <QLocale>

namespace Cht {

namespace {

std::optional<long long> digitsOf(QStringView text)
{
    // Twelve digits at most, so that neither this value nor its product with 60 can overflow.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    long long value = 0;
    for (QChar c : text) {
        // isDigit also accepts the digits of other scripts, which lie above '9' and would break
        // the subtraction below.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

std::optional<Hours> clockHours(QStringView text, bool negative)
{
    const qsizetype colon = text.indexOf(u':');
    const auto hours = digitsOf(text.left(colon));
    const QStringView minutesText = text.mid(colon + 1);
    const auto minutes = digitsOf(minutesText);
    // Minutes need exactly two digits: "8:5" and "8:60" are refused. A second colon ends up in the
    // minutes and fails as a non-digit.
    if (!hours || !minutes || minutesText.size() != 2 || *minutes > 59)
        return std::nullopt;
    const long long total = *hours * 60 + *minutes;
    return Hours{negative ? -total : total, HoursForm::Clock};
}

// Either separator is taken for the decimals: the rows come from databases
// written under more than one locale.
std::optional<Hours> decimalHours(QStringView text, bool negative)
{
    qsizetype point = text.indexOf(u',');
    if (point < 0)
        point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    const auto hours = digitsOf(whole);
    // Digits are needed on both sides of a separator, so "8," and ",5" are refused, as is
    // "1.234,5" with its grouping point.
    if (!hours || (point >= 0 && !digitsOf(fraction)))
        return std::nullopt;
    double fractionValue = 0;
    double scale = 0.1;
    // Digits past the sixth are ignored. "8,50" gives 0.5, so 8 * 60 + 30 = 510 minutes.
    for (QChar c : fraction.left(6)) {
        fractionValue += (c.unicode() - '0') * scale;
        scale /= 10;
    }
    const long long total = *hours * 60 + qRound64(fractionValue * 60);
    return Hours{negative ? -total : total, HoursForm::Decimal};
}

} // namespace

std::optional<Hours> hoursOf(QStringView text, bool *blank)
{
    text = text.trimmed();
    if (blank)
        *blank = text.isEmpty();
    if (text.isEmpty())
        return std::nullopt;
    const bool negative = text.front() == u'-';
    if (negative)
        text = text.mid(1);
    if (text.contains(u':'))
        return clockHours(text, negative);
    return decimalHours(text, negative);
}

QString hoursText(long long minutes)
{
    const QString sign = minutes < 0 ? QStringLiteral("-") : QString();
    // The sign is set aside first, as division and remainder would each carry it: -510 becomes
    // "-08:30".
    minutes = qAbs(minutes);
    return sign + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString hoursTotalText(long long minutes, HoursForm form)
{
    if (form == HoursForm::Decimal)
        return QLocale().toString(double(minutes) / 60.0, 'f', 2);
    return hoursText(minutes);
}

} // namespace Cht
