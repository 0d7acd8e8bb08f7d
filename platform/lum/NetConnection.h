#pragma once

#include "SConnect.h"

// The client library's connection to the application server. ThrowException
// decides what opening does when it cannot connect: true raises the error;
// false leaves the connection closed without a word, and the first request
// for AppServer() tries again and raises its own clear error then. Requests
// for AppServer() raise on failure either way, and so does a failing
// BeforeConnect handler, which is not a failure to connect.
class TNetConnection : public TSocketConnection
{
public:
    explicit TNetConnection(TComponent *AOwner);

    bool ThrowException() const { return m_throwException; }
    void SetThrowException(bool value) { m_throwException = value; }

    void SetConnected(bool value) override;

private:
    bool m_throwException = true;
};
