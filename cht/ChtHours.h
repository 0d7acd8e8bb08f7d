#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Cht {

// A CHT's hours travel as text (QTHRAPROFATUCHT, QTHREXTRSERVCHT). The
// database writes them as hours and minutes, "8:30"; older rows hold a
// decimal number of hours, "8,50" or "8.50". Both read as minutes.
enum class HoursForm { Clock, Decimal };

struct Hours
{
    long long minutes = 0;
    HoursForm form = HoursForm::Clock;
};

// Empty or blank text is no hours: nullopt with `blank` set; text of neither
// form is nullopt with `blank` clear.
std::optional<Hours> hoursOf(QStringView text, bool *blank = nullptr);

// "h:mm" with at least two digits of hours ("08:30", "1234:05"): the form
// the database stores.
QString hoursText(long long minutes);
// A sum shown as the rows it came from show theirs: clock form "h:mm", or a
// decimal number of hours with two decimals in the locale's separators.
QString hoursTotalText(long long minutes, HoursForm form);

} // namespace Cht
