#include "ServerLog.h"

#include <QDateTime>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr const char *levelNames[] = {"error", "warning", "info", "debug"};
constexpr qsizetype maxValueLength = 500;

bool isPlain(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'_'
           || c == u'-' || c == u':' || c == u'/' || c == u'[' || c == u']';
}

} // namespace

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
    const QByteArray line = (QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + u' ' + levelName(level)
                             + u' ' + QLatin1String(event) + (fields.isEmpty() ? QString() : u' ' + fields) + u'\n')
                                .toUtf8();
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
    const LogLevel level = qstrcmp(record.event, "call") == 0 ? LogLevel::Info : LogLevel::Debug;
    if (!enabled(level))
        return;
    QString fields = QStringLiteral("peer=%1 object=%2 method=%3 rows=%4 bytes=%5 ms=%6 outcome=%7")
                         .arg(record.peer, value(record.object), value(record.method),
                              record.rows < 0 ? QStringLiteral("-") : QString::number(record.rows))
                         .arg(record.bytes)
                         .arg(QString::number(double(record.timer.nsecsElapsed()) / 1e6, 'f', 2), record.outcome);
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
