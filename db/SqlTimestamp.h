#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

// The text form in which SQLite stores a date-time and in which both databases
// receive one as a bound parameter: "yyyy-MM-dd HH:mm:ss". Being fixed-width
// ISO, it sorts and compares as text in the same order as the times themselves.
namespace SqlTimestamp {
QString format(const QDateTime &dateTime);
// The first moment of a day of the years 0000 to 9999 in that form, as
// UTF-8: what the server binds for each call, without QDateTime's formatter.
QByteArray midnightOf(const QDate &day);
// Reads "yyyy-MM-dd HH:mm:ss", optionally followed by a fraction of a second,
// into an OLE date; nullopt when the text has another form.
std::optional<double> parseOle(std::string_view text);
} // namespace SqlTimestamp
