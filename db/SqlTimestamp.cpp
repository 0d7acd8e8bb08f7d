/*
 * Converts between date-times and their fixed-width SQL text without any time zone conversion.
 * Writing has a general formatter and a quicker one for midnight; reading checks the layout first,
 * then the digits and ranges, and counts days from 1899-12-30.
 */
#include "SqlTimestamp.h"

#include <QDate>

#include <cstdio>

namespace {
constexpr double secondsPerDay = 86400.0;

// The value of `count` decimal digits at `text[at]`, or -1 when one is not a digit.
int digits(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool separatorsAt(std::string_view text)
{
    return text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':';
}

// Seconds in ".ffffff"; nullopt for anything else after the seconds.
std::optional<double> fraction(std::string_view rest)
{
    if (rest.empty())
        return 0.0;
    if (rest[0] != '.' || rest.size() < 2)
        return std::nullopt;
    // Each digit weighs a tenth of the one before: .25 gives 2 * 0.1 + 5 * 0.01 = 0.25.
    double value = 0.0;
    double scale = 0.1;
    for (char c : rest.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return value;
}
} // namespace

namespace SqlTimestamp {

QString format(const QDateTime &dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray midnightOf(const QDate &day)
{
    int year, month, dayOfMonth;
    day.getDate(&year, &month, &dayOfMonth);
    // A four-digit year needs 19 characters and the terminating zero.
    char text[24];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", year, month, dayOfMonth);
    return QByteArray(text, length);
}

std::optional<double> parseOle(std::string_view text)
{
    static const qint64 epochJulianDay = QDate(1899, 12, 30).toJulianDay();
    // The length test must come first, since separatorsAt reads up to index 16 unchecked.
    if (text.size() < 19 || !separatorsAt(text))
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    const std::optional<double> subsecond = fraction(text.substr(19));
    const QDate date(year, month, day);
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || !subsecond)
        return std::nullopt;
    const double days = double(date.toJulianDay() - epochJulianDay);
    // As a fraction of a day, 06:00:00 is 21600 / 86400 = 0.25. So 1899-12-31 06:00:00 gives 1.25,
    // and 1899-12-29 06:00:00 gives -1 - 0.25 = -1.25.
    const double timeOfDay = (hour * 3600 + minute * 60 + second + *subsecond) / secondsPerDay;
    // Before the epoch the time of day still counts forward from midnight.
    return days < 0 ? days - timeOfDay : days + timeOfDay;
}

} // namespace SqlTimestamp
