#pragma once

#include <QDateTime>

// An OLE Automation date: days since 1899-12-30, the fraction the time of day.
// For dates before the epoch the fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00), as the automation convention has it.
struct TDateTime
{
    double Val = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : Val(value) {}

    static TDateTime fromDateTime(const QDateTime &dateTime);
    static TDateTime fromDate(const QDate &date);

    QDateTime toDateTime() const;
    QDate date() const;
    QTime time() const;
    bool isMidnight() const { return time() == QTime(0, 0); }

    friend constexpr auto operator<=>(TDateTime a, TDateTime b) = default;
};
