#pragma once

#include "SysUtils.h"

// The application server could not be reached, or the connection to it was
// lost or timed out. The connection is closed when this is raised.
class ESocketConnectionError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ESocketConnectionError"); }
};

// The link was made but went before the answer came: the server ended, or
// a balancer's instance died under it.
class ESocketConnectionLost : public ESocketConnectionError
{
public:
    using ESocketConnectionError::ESocketConnectionError;
};

// An error the server raised while serving a call, raised again on the client
// with the server's own message; the server's class name travels along.
class ERemoteException : public Exception
{
public:
    ERemoteException(QString remoteClassName, QString message);

    const QString &RemoteClassName() const { return m_remoteClassName; }
    QString ClassName() const override { return QStringLiteral("ERemoteException"); }

private:
    QString m_remoteClassName;
};
