/*
 * Overloads PrintTo, which GoogleTest looks for, so that a failed comparison shows the text
 * itself.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt strings in GoogleTest assertions.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Entries are not quoted: a and b come out as [a, b].
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

#if __has_include("AnsiString.h")
#include "AnsiString.h"
inline void PrintTo(const AnsiString &text, std::ostream *out)
{
    PrintTo(text.toQString(), out);
}
#endif
