/*
 * Formats events as single text lines and writes them to stderr. call() builds the fields from a
 * call's record, passing names, errors and arguments through value(), and hands them to write(),
 * which adds the time, the level and the event name. Both return early for a level that is not
 * enabled; call() checks first to spare the formatting. The level is the only state and no method
 * changes it, so write() takes no lock.
 */
#include "ServerLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

// Indexed by LogLevel, so the order must be that of the enum; parseLevel() turns a position back
// into a level.
constexpr const char *levelNames[] = {"error", "warning", "info", "debug"};
constexpr qsizetype maxValueLength = 500;

// ASCII only, and without space, quote or '=', which would blur where a value ends in a key=value
// line.
bool isPlain(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_'
           || c == u'-' || c == u':' || c == u'/' || c == u'[' || c == u']';
}

// The time as Qt::ISODateWithMs writes it in UTC, without Qt's time-zone
// machinery: one line is written per call.
void appendTimestamp(QByteArray &line)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc = {};
    gmtime_r(&now.tv_sec, &utc);
    char text[40];
    const int size = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                                   int(now.tv_nsec / 1000000));
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // error; the clamp keeps the append between 0 and 39 characters.
    line.append(text, std::clamp(size, 0, int(sizeof text) - 1));
}

} // namespace

// The match is exact and the names are lower case, so "Info" gives nullopt.
std::optional<LogLevel> ServerLog::parseLevel(const QString &name)
{
    for (int i = 0; i < int(std::size(levelNames)); ++i) {
        if (name == QLatin1String(levelNames[i]))
            return LogLevel(i);
    }
    return std::nullopt;
}

QString ServerLog::levelName(LogLevel level)
{
    return QString::fromLatin1(levelNames[int(level)]);
}

QString ServerLog::value(const QString &text)
{
    // Empty text is quoted as "", so that a key still has a visible value.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), isPlain) && text.size() <= maxValueLength)
        return text;
    QString quoted = QStringLiteral("\"");
    for (QChar c : QStringView(text).first(std::min(text.size(), maxValueLength))) {
        if (c == u'"' || c == u'\\')
            quoted += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line
                 || c.category() == QChar::Separator_Paragraph)
            quoted += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    if (text.size() > maxValueLength)
        quoted += QStringLiteral("...");
    return quoted + u'"';
}

void ServerLog::write(LogLevel level, const char *event, const QString &fields) const
{
    if (!enabled(level))
        return;
    QByteArray line;
    // UTF-8 takes at most three bytes for a UTF-16 unit, so the fields fit however they encode.
    line.reserve(64 + fields.size() * 3);
    appendTimestamp(line);
    line.append(' ').append(levelNames[int(level)]).append(' ').append(event);
    if (!fields.isEmpty())
        line.append(' ').append(fields.toUtf8());
    line.append('\n');
    // One write: a line from another thread never lands in the middle.
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t written = ::write(STDERR_FILENO, line.constData() + done, size_t(line.size() - done));
        if (written <= 0)
            return;
        done += written;
    }
}

void ServerLog::call(const CallRecord &record) const
{
    // Compared by content, as the event is a C string; an event other than "call" needs Debug.
    const LogLevel level = qstrcmp(record.event, "call") == 0 ? LogLevel::Info : LogLevel::Debug;
    if (!enabled(level))
        return;
    // Appended, not formatted with arg(): this runs once per call.
    QString fields;
    fields.reserve(160);
    fields.append(u"peer=").append(record.peer);
    fields.append(u" object=").append(value(record.object));
    fields.append(u" method=").append(value(record.method));
    fields.append(u" rows=").append(record.rows < 0 ? QStringLiteral("-") : QString::number(record.rows));
    fields.append(u" bytes=").append(QString::number(record.bytes));
    // Nanoseconds to milliseconds: 840000 gives 0.84. The time runs up to this line, so the
    // record's timer must have been started before.
    fields.append(u" ms=").append(QString::number(double(record.timer.nsecsElapsed()) / 1e6, 'f', 2));
    fields.append(u" outcome=").append(record.outcome);
    if (!record.errorClass.isEmpty())
        fields += QStringLiteral(" class=") + value(record.errorClass);
    if (enabled(LogLevel::Debug)) {
        if (!record.errorMessage.isEmpty())
            fields += QStringLiteral(" message=") + value(record.errorMessage);
        if (!record.arguments.isEmpty())
            fields += QStringLiteral(" args=") + value(record.arguments);
    }
    write(level, record.event, fields);
}
