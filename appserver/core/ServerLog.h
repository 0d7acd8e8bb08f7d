#pragma once

#include <QElapsedTimer>
#include <QString>

#include <optional>

// How much the server tells on stderr: errors of its own, then what it does
// to connections (refusals, time-outs), then one line per call, then the
// details of each call (its arguments and error message) and every
// connection opened and closed.
enum class LogLevel { Error, Warning, Info, Debug };

// One call as the log line tells it.
struct CallRecord
{
    const char *event = "call"; // "get-object" is logged at Debug only
    QString peer;
    QString object;
    QString method;
    qint64 rows = -1;  // unknown, or a result with no rows
    qint64 bytes = 0;  // frames sent
    QElapsedTimer timer;
    QString outcome = QStringLiteral("ok");
    QString errorClass;
    QString errorMessage; // Debug only: it may quote argument values
    QString arguments;    // Debug only
};

// The server's log: one line per event on stderr, each written whole by one
// system call so that lines from several threads never mix:
//
//   2024-05-02T13:45:01.123Z info call peer=127.0.0.1:51234 object=... method=... rows=24 bytes=5120 ms=0.84 outcome=ok
//
// Values a client chose are quoted, with control characters escaped, so a
// client cannot forge a line. Argument values appear only at Debug.
class ServerLog
{
public:
    explicit ServerLog(LogLevel level = LogLevel::Info) : m_level(level) {}

    static std::optional<LogLevel> parseLevel(const QString &name);
    static QString levelName(LogLevel level);
    // A value as it stands in a line: bare when plain, else quoted and escaped.
    static QString value(const QString &text);

    LogLevel level() const { return m_level; }
    bool enabled(LogLevel level) const { return level <= m_level; }
    // `fields` are "key=value" pairs, already formatted.
    void write(LogLevel level, const char *event, const QString &fields) const;
    void call(const CallRecord &record) const;

private:
    LogLevel m_level;
};
