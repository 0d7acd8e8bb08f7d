/*
 * Writes short dates and long times as QLocale would, but from patterns compiled once into a list
 * of parts. Building a DisplayLocale compiles both patterns and compares their output with
 * QLocale's on a set of samples. Where a pattern cannot be compiled or a sample differs, that kind
 * of text is left to QLocale, dates and times independently. Callers normally start from
 * current(), which keeps one instance per thread.
 */
#include "DisplayLocale.h"

#include <array>
#include <optional>

namespace {

QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Quotes are kept, since the pattern is parsed again later, and a quoted t is text.
        // "HH:mm:ss t" becomes "HH:mm:ss", its trailing space removed by simplified().
        if (quoted || c != QLatin1Char('t'))
            out += c;
    }
    return out.simplified();
}

// A quoted run at `at` (on its opening quote), as QLocale reads it: "''"
// is a quote, inside quotes as well; `at` moves past the run.
QString quotedText(QStringView pattern, qsizetype &at)
{
    ++at;
    // Two quotes in a row at the start of a run stand for one quote character, not for an empty
    // text.
    if (at < pattern.size() && pattern[at] == u'\'') {
        ++at;
        return QStringLiteral("'");
    }
    QString text;
    while (at < pattern.size()) {
        if (pattern[at] != u'\'') {
            text += pattern[at++];
        } else if (at + 1 < pattern.size() && pattern[at + 1] == u'\'') {
            text += u'\'';
            at += 2;
        } else {
            break;
        }
    }
    // A run that is never closed ends with the pattern, and there is no quote to step over.
    if (at < pattern.size())
        ++at; // the closing quote
    return text;
}

qsizetype repeatCount(QStringView pattern, qsizetype at)
{
    qsizetype end = at;
    while (end < pattern.size() && pattern[end] == pattern[at])
        ++end;
    return end - at;
}

bool hasAmPm(QStringView pattern)
{
    bool quoted = false;
    for (QChar c : pattern) {
        // A doubled quote flips the flag twice and so changes nothing for the letters after it.
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            return true;
    }
    return false;
}

void appendNumber(DisplayLocale::Text &out, int value, int width)
{
    std::array<char16_t, 12> digits; // from the last
    int count = 0;
    // The loop runs at least once, so 0 yields a digit. Values must not be negative. For 7 in
    // width 2 the digits are gathered as 7, 0 and copied out backwards as "07"; a value wider than
    // the width is written whole.
    do {
        digits[size_t(count++)] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count < width)
        digits[size_t(count++)] = u'0';
    const qsizetype at = out.size();
    out.resize(at + count);
    for (int i = 0; i < count; ++i)
        out[at + i] = digits[size_t(count - 1 - i)];
}

// The Gregorian year, month and day of a Julian day from year 1 on, as
// QDate has them, without its calendar machinery.
void civilDate(qint64 julianDay, int &year, int &month, int &day)
{
    // Days since 0000-03-01, in eras of 400 years.
    const qint64 days = julianDay - 1721120;
    // An era of 400 Gregorian years has 146097 days. Counting years from March puts the leap day
    // at the end of the year, where it does not shift the months. Julian day 2460375 gives days
    // 739255, era 5 and dayOfEra 8770.
    const qint64 era = days / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The divisions take out the leap days before dividing by 365. For dayOfEra 8770 that is (8770
    // - 6) / 365 = 24; dayOfYear is then 8770 - 8766 = 4.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March, or from August, have 153 days, which this formula spreads over month
    // lengths of 31 and 30. Day 4 gives month 0, so the example ends as 5 March 2024.
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February belong to the March-based year before, hence the added 1.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The Julian days of 0001-01-01 and 9999-12-31.
constexpr qint64 firstShownDay = 1721426;
constexpr qint64 lastShownDay = 5373484;

// Dates and times whose texts show every part of a pattern: one and two
// digit days, months and hours, both halves of the day, early years.
constexpr std::array<std::array<int, 6>, 6> samples = {{
    {2024, 3, 5, 0, 7, 9},
    {1999, 12, 31, 23, 59, 59},
    {1899, 12, 29, 12, 0, 0},
    {2000, 1, 10, 13, 45, 1},
    {99, 10, 1, 9, 5, 30},
    {1, 1, 1, 11, 59, 0},
}};

} // namespace

const DisplayLocale &DisplayLocale::current()
{
    // One instance per thread needs no lock. The reference returned holds until this thread calls
    // again after the default locale has changed, when emplace replaces the object.
    thread_local std::optional<DisplayLocale> cached;
    const QLocale locale;
    if (!cached || cached->locale() != locale)
        cached.emplace(locale);
    return *cached;
}

// m_time is compiled from m_timeFormat, so that member has to be declared, and thereby
// initialised, before it.
DisplayLocale::DisplayLocale(const QLocale &locale)
    : m_numbers(locale), m_timeFormat(withoutTimeZone(locale.timeFormat(QLocale::LongFormat))),
      m_date(locale.dateFormat(QLocale::ShortFormat), Pattern::Kind::Date, locale),
      m_time(m_timeFormat, Pattern::Kind::Time, locale)
{
    m_dateUsable = m_date.usable();
    m_timeUsable = m_time.usable();
    for (const auto &[year, month, day, hour, minute, second] : samples) {
        const QDate date(year, month, day);
        const QTime time(hour, minute, second);
        Text dateShown, timeShown;
        m_date.append(date, {}, dateShown);
        m_time.append({}, time, timeShown);
        // One differing sample is enough to turn the compiled pattern off for good.
        m_dateUsable = m_dateUsable && QStringView(dateShown.data(), dateShown.size()) == locale.toString(date, QLocale::ShortFormat);
        m_timeUsable = m_timeUsable && QStringView(timeShown.data(), timeShown.size()) == locale.toString(time, m_timeFormat);
    }
}

void DisplayLocale::append(Text &text, QStringView piece)
{
    text.append(piece.utf16(), piece.size());
}

void DisplayLocale::appendShortDate(QDate date, Text &out) const
{
    // Years of other widths than four are left to QLocale, with the rest.
    if (m_dateUsable && date.toJulianDay() >= firstShownDay && date.toJulianDay() <= lastShownDay)
        m_date.append(date, {}, out);
    else
        append(out, locale().toString(date, QLocale::ShortFormat));
}

void DisplayLocale::appendLongTime(QTime time, Text &out) const
{
    if (m_timeUsable && time.isValid())
        m_time.append({}, time, out);
    else
        append(out, locale().toString(time, m_timeFormat));
}

// Whether the pattern has an AM/PM mark is settled before any letter is compiled, because an h
// usually comes ahead of the mark that makes it a 12-hour one.
DisplayLocale::Pattern::Pattern(const QString &pattern, Kind kind, const QLocale &locale)
    : m_twelveHour(kind == Kind::Time && hasAmPm(pattern))
{
    // Digits other than ASCII are QLocale's to show.
    m_usable = locale.zeroDigit() == QLatin1String("0");
    qsizetype at = 0;
    while (m_usable && at < pattern.size()) {
        if (pattern[at] == u'\'') {
            appendText(quotedText(pattern, at));
            continue;
        }
        // Fewer letters than the run may be taken, and the rest goes round the loop again. Zero
        // means the pattern needs QLocale and ends the compilation.
        const qsizetype taken = compileLetters(pattern, at, repeatCount(pattern, at), kind, locale);
        m_usable = taken > 0;
        at += taken;
    }
}

// Compiles the run of equal letters at `at` and returns how many characters it used up, or 0 for
// what is left to QLocale.
qsizetype DisplayLocale::Pattern::compileLetters(QStringView pattern, qsizetype at, qsizetype repeat, Kind kind,
                                                 const QLocale &locale)
{
    const char16_t letter = pattern[at].unicode();
    const bool date = kind == Kind::Date;
    auto number = [&](Piece piece, qsizetype most) -> qsizetype {
        const int width = int(std::min(repeat, most));
        m_parts.push_back({piece, width, {}, {}});
        return width;
    };
    if (date && (letter == u'd' || letter == u'M'))
        return repeat <= 2 ? number(letter == u'd' ? Piece::Day : Piece::Month, 2) : 0; // names are QLocale's
    if (date && letter == u'y') {
        // A lone y is literal text. So "yyy" compiles to a two-digit year followed by the letter
        // y.
        if (repeat == 1) {
            appendText(u"y");
            return 1;
        }
        return number(Piece::Year, repeat >= 4 ? 4 : 2);
    }
    if (!date && (letter == u'h' || letter == u'H'))
        return number(letter == u'h' && m_twelveHour ? Piece::Hour12 : Piece::Hour, 2);
    if (!date && letter == u'm')
        return number(Piece::Minute, 2);
    if (!date && letter == u's')
        return number(Piece::Second, 2);
    if (!date && (letter == u'a' || letter == u'A')) {
        const bool upper = letter == u'A';
        const QString am = locale.amText(), pm = locale.pmText();
        m_parts.push_back({Piece::AmPm, 0, upper ? am.toUpper() : am.toLower(), upper ? pm.toUpper() : pm.toLower()});
        // "ap" and "AP" are one mark of two characters; a lone a is a mark by itself.
        return at + 1 < pattern.size() && (pattern[at + 1] == u'p' || pattern[at + 1] == u'P') ? 2 : 1;
    }
    // Milliseconds, zones and the rest are QLocale's; anything else is text.
    if (letter == u'z' || letter == u't')
        return 0;
    appendText(pattern.mid(at, repeat));
    return repeat;
}

void DisplayLocale::Pattern::appendText(QStringView text)
{
    // Neighbouring texts are joined into one part, whether they were quoted or not.
    if (m_parts.empty() || m_parts.back().piece != Piece::Text)
        m_parts.push_back({Piece::Text, 0, {}, {}});
    m_parts.back().text += text;
}

void DisplayLocale::Pattern::append(QDate date, QTime time, Text &out) const
{
    int year = 0, month = 0, day = 0;
    // For a time pattern the date is invalid and the zeros stay unused, as such a pattern compiles
    // to no date parts.
    if (date.isValid())
        civilDate(date.toJulianDay(), year, month, day);
    for (const Part &part : m_parts) {
        switch (part.piece) {
        case Piece::Text: DisplayLocale::append(out, part.text); break;
        case Piece::Day: appendNumber(out, day, part.width); break;
        case Piece::Month: appendNumber(out, month, part.width); break;
        // A two-digit year keeps the last two digits: 1999 shows 99 and 2000 shows 00.
        case Piece::Year: appendNumber(out, part.width == 2 ? year % 100 : year, part.width); break;
        case Piece::Hour: appendNumber(out, time.hour(), part.width); break;
        case Piece::Hour12: {
            const int hour = time.hour();
            // Hours 0 and 12 both show as 12, and 13 as 1; the mark tells them apart, with noon
            // counted as PM.
            appendNumber(out, hour > 12 ? hour - 12 : hour == 0 ? 12 : hour, part.width);
            break;
        }
        case Piece::Minute: appendNumber(out, time.minute(), part.width); break;
        case Piece::Second: appendNumber(out, time.second(), part.width); break;
        case Piece::AmPm: DisplayLocale::append(out, time.hour() < 12 ? part.text : part.pmText); break;
        }
    }
}
