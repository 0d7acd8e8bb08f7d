#pragma once

#include "FloatMask.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVarLengthArray>

#include <vector>

// What the fields' display texts take from the default locale, read from it
// once instead of at every cell: the number symbols, and the short date and
// the long time (without its time zone) as compiled patterns. A pattern is
// used only once it has shown a set of sample dates exactly as QLocale
// does; otherwise, as for a pattern with names of months or days, QLocale
// shows that part itself.
class DisplayLocale
{
public:
    // The current default locale's, read again when the default changes.
    // One per thread.
    static const DisplayLocale &current();

    explicit DisplayLocale(const QLocale &locale);

    // The text of one cell, built on the stack.
    using Text = QVarLengthArray<char16_t, 64>;
    static void append(Text &text, QStringView piece);

    const QLocale &locale() const { return m_numbers.locale; }
    const FloatMask::Symbols &numbers() const { return m_numbers; }
    // As QLocale::toString(date, QLocale::ShortFormat).
    void appendShortDate(QDate date, Text &out) const;
    // As QLocale::toString(time, timeFormat()).
    void appendLongTime(QTime time, Text &out) const;
    // The long time format without its time-zone designator: the stored
    // dates carry no zone, and pt_BR then reads "HH:mm:ss".
    const QString &timeFormat() const { return m_timeFormat; }

private:
    // A date or time pattern as pieces: literal text and numbers.
    class Pattern
    {
    public:
        enum class Kind { Date, Time };
        // Compiles as QLocale reads the pattern; `usable` is false for a
        // pattern this class does not show itself.
        Pattern(const QString &pattern, Kind kind, const QLocale &locale);
        bool usable() const { return m_usable; }
        void append(QDate date, QTime time, Text &out) const;

    private:
        enum class Piece { Text, Day, Month, Year, Hour, Hour12, Minute, Second, AmPm };
        struct Part
        {
            Piece piece;
            int width = 0;  // digits at least; a year of 2 is the year's last two
            QString text;   // Text; AmPm: the morning's
            QString pmText; // AmPm: the afternoon's
        };
        // The pattern's letters at `at`, repeated `repeat` times; returns how
        // many it takes, 0 for one it does not show itself.
        qsizetype compileLetters(QStringView pattern, qsizetype at, qsizetype repeat, Kind kind, const QLocale &locale);
        void appendText(QStringView text);

        std::vector<Part> m_parts;
        bool m_twelveHour = false;
        bool m_usable = true;
    };

    FloatMask::Symbols m_numbers;
    QString m_timeFormat;
    Pattern m_date;
    Pattern m_time;
    bool m_dateUsable = false;
    bool m_timeUsable = false;
};
