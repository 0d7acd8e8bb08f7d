#include "SConnect.h"

#include "SocketErrors.h"
#include "WireChannel.h"
#include "WireError.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<int> defaultConnectTimeout = 10'000;
std::atomic<int> defaultCallTimeout = 120'000;
std::mutex defaultTlsMutex;
std::optional<QSslConfiguration> defaultTls;

// One request and its answer; an error answer is raised with the server's
// message, an answer of the wrong kind drops the link as out of step.
template<class Expected>
Expected exchange(WireChannel &channel, const Wire::Message &request, int timeoutMs, quint32 maxMessageSize,
                  qint64 maxResultSize)
{
    Wire::Message answer = channel.request(request, timeoutMs, maxMessageSize, maxResultSize);
    if (auto error = std::get_if<Wire::ErrorReply>(&answer)) {
        if (error->closing)
            channel.close();
        throw ERemoteException(error->className, error->message);
    }
    if (auto expected = std::get_if<Expected>(&answer))
        return std::move(*expected);
    channel.close();
    throw Wire::EWireError(QStringLiteral("O servidor de aplicação enviou uma resposta fora de ordem."));
}

} // namespace

class TSocketConnection::ServerDispatch : public IDispatch
{
public:
    explicit ServerDispatch(TSocketConnection &connection) : m_connection(connection) {}

protected:
    DispatchResult Dispatch(const QString &method, const QList<Variant> &args) override
    {
        m_connection.m_channel->dropIfClosedByServer();
        if (!m_connection.Connected())
            m_connection.Connect();
        const Wire::Call call{m_connection.m_serverName, method, Wire::toArguments(args)};
        return exchange<DispatchResult>(*m_connection.m_channel, call, m_connection.CallTimeout(),
                                        m_connection.m_maxMessageSize, m_connection.m_maxResultSize);
    }

private:
    TSocketConnection &m_connection;
};

TSocketConnection::TSocketConnection(TComponent *AOwner)
    : TComponent(AOwner), m_maxMessageSize(Wire::defaultMaxMessageSize), m_maxResultSize(Wire::defaultMaxResultSize),
      m_channel(std::make_unique<WireChannel>()), m_dispatch(std::make_unique<ServerDispatch>(*this))
{
}

TSocketConnection::~TSocketConnection() = default;

int TSocketConnection::DefaultConnectTimeout() { return defaultConnectTimeout; }
void TSocketConnection::SetDefaultConnectTimeout(int ms) { defaultConnectTimeout = ms; }
int TSocketConnection::DefaultCallTimeout() { return defaultCallTimeout; }
void TSocketConnection::SetDefaultCallTimeout(int ms) { defaultCallTimeout = ms; }

std::optional<QSslConfiguration> TSocketConnection::DefaultTls()
{
    const std::lock_guard lock(defaultTlsMutex);
    return defaultTls;
}

void TSocketConnection::SetDefaultTls(std::optional<QSslConfiguration> tls)
{
    const std::lock_guard lock(defaultTlsMutex);
    defaultTls = std::move(tls);
}

bool TSocketConnection::Connected() const
{
    return m_channel->isOpen();
}

void TSocketConnection::SetConnected(bool value)
{
    if (value == Connected())
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

void TSocketConnection::Connect()
{
    if (BeforeConnect)
        BeforeConnect(this);
    // Through a balancer a new link can reach an instance that is dying:
    // accepted, then dropped before the object is bound. Nothing has been
    // asked of the server yet, so one more link is safe, and the balancer
    // sends it elsewhere. Should that fail too, the first cause is the one
    // reported.
    try {
        bindServerObject();
    } catch (const ESocketConnectionLost &lost) {
        try {
            bindServerObject();
        } catch (...) {
            throw lost;
        }
    }
}

void TSocketConnection::bindServerObject()
{
    m_channel->open(m_host, m_port, ConnectTimeout(), Tls());
    try {
        exchange<Wire::ObjectReady>(*m_channel, Wire::GetObject{m_serverName}, CallTimeout(), m_maxMessageSize,
                                     m_maxResultSize);
    } catch (...) {
        m_channel->close();
        throw;
    }
}

void TSocketConnection::Disconnect()
{
    m_channel->close();
}

IDispatch &TSocketConnection::AppServer()
{
    if (!Connected())
        Connect();
    return *m_dispatch;
}
