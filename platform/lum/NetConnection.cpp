#include "NetConnection.h"

TNetConnection::TNetConnection(TComponent *AOwner) : TSocketConnection(AOwner) {}

void TNetConnection::SetConnected(bool value)
{
    if (!value || m_throwException) {
        TSocketConnection::SetConnected(value);
        return;
    }
    try {
        TSocketConnection::SetConnected(true);
    } catch (const Exception &) {
        // Deferred, not lost: the next AppServer() request reconnects and raises.
    }
}
