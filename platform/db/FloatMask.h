#pragma once

#include <QLocale>
#include <QString>

// A numeric display mask such as "#,###,##0.00": '0' is a digit always shown,
// '#' a digit shown when significant, a ',' anywhere in the integer part
// groups the integer digits by thousands, '.' marks the decimals. Separators
// come from the locale. The value is rounded half away from zero on its
// shortest decimal form (2.675 shows as 2,68 with two decimals), and a value
// that rounds to zero never shows a minus sign.
class FloatMask
{
public:
    // What a mask takes from a locale, read from it once.
    struct Symbols
    {
        explicit Symbols(const QLocale &locale);

        QLocale locale; // shows what is not a finite number
        QString negativeSign;
        QString groupSeparator;
        QString decimalPoint;
    };

    // Raises Exception for anything outside that grammar.
    explicit FloatMask(const QString &mask);

    QString format(double value, const QLocale &locale = QLocale()) const;
    // Appends what format() gives under the symbols' locale.
    void appendTo(QString &out, double value, const Symbols &symbols) const;

private:
    int m_minIntegerDigits = 0;
    int m_minDecimals = 0;
    int m_maxDecimals = 0;
    bool m_grouping = false;
};
