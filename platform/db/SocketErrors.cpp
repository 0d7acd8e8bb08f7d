/*
 * Hands the server's message to the base and keeps its class name.
 */
#include "SocketErrors.h"

ERemoteException::ERemoteException(QString remoteClassName, QString message)
    : Exception(std::move(message)), m_remoteClassName(std::move(remoteClassName))
{
}
