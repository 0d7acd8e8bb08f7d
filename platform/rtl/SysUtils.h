#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every error the platform and the module raise: a message a user
// understands. ClassName() travels with the message over the wire.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &Message() const { return m_message; }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Abandons the current user action silently: the default error display ignores it.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

namespace SysUtils {
// Raises the silent abort.
[[noreturn]] void Abort();
} // namespace SysUtils
