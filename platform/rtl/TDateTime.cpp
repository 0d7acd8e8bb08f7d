/*
 * Converts between Qt dates and a double that counts days from 1899-12-30. Both date() and time()
 * read the number through split, one taking the whole days and the other the milliseconds into the
 * day.
 */
#include "TDateTime.h"

#include <cmath>

namespace {
const QDate epoch(1899, 12, 30);
constexpr qint64 msPerDay = 24LL * 60 * 60 * 1000;

// Whole days and milliseconds into the day, rounded to the nearest millisecond.
std::pair<qint64, qint64> split(double value)
{
    // Truncation goes towards zero, so -1.25 splits into day -1 and a quarter of a day; flooring
    // would give day -2 and 18:00.
    const double days = std::trunc(value);
    qint64 ms = std::llround(std::fabs(value - days) * msPerDay);
    qint64 whole = qint64(days);
    if (ms >= msPerDay) { // rounding reached the next day
        ms -= msPerDay;
        whole += value < 0 ? -1 : 1;
    }
    return {whole, ms};
}
} // namespace

TDateTime TDateTime::fromDate(const QDate &date)
{
    return TDateTime(double(epoch.daysTo(date)));
}

TDateTime TDateTime::fromDateTime(const QDateTime &dateTime)
{
    const double days = double(epoch.daysTo(dateTime.date()));
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / msPerDay;
    return TDateTime(days < 0 ? days - fraction : days + fraction);
}

QDate TDateTime::date() const
{
    return epoch.addDays(split(Val).first);
}

QTime TDateTime::time() const
{
    return QTime::fromMSecsSinceStartOfDay(int(split(Val).second));
}

QDateTime TDateTime::toDateTime() const
{
    return QDateTime(date(), time());
}
