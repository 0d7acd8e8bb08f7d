#include "NetConnection.h"

#include "SocketErrors.h"
#include "WireError.h"

TNetConnection::TNetConnection(TComponent *AOwner) : TSocketConnection(AOwner) {}

// Only the connection's own failures are deferred: the server unreachable,
// the link lost, the server refusing the object. A failure of the
// BeforeConnect handler (an address that is not configured) is the
// caller's and goes on.
void TNetConnection::SetConnected(bool value)
{
    if (!value || m_throwException) {
        TSocketConnection::SetConnected(value);
        return;
    }
    try {
        TSocketConnection::SetConnected(true);
    } catch (const ESocketConnectionError &) {
        // Deferred, not lost: the next AppServer() request reconnects and raises.
    } catch (const ERemoteException &) {
    } catch (const Wire::EWireError &) {
    }
}
