#pragma once

#include "Classes.h"
#include "ComObj.h"

#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <optional>

class WireChannel;

// A connection to an application server over TCP and the server object it
// is bound to, named by ServerName. Connecting runs BeforeConnect, opens the
// link and asks the server for that object, so an unknown name fails here.
// Calls block the calling thread until the answer or a time-out.
class TSocketConnection : public TComponent
{
public:
    explicit TSocketConnection(TComponent *AOwner);
    ~TSocketConnection() override;

    const QString &ServerName() const { return m_serverName; }
    void SetServerName(const QString &name) { m_serverName = name; }
    const QString &Host() const { return m_host; }
    void SetHost(const QString &host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }

    bool Connected() const;
    virtual void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // Runs before every connect, so it can set Host and Port afresh.
    TNotifyEvent BeforeConnect;

    // The server object. Asked of a closed connection, it connects first and
    // raises if that fails. Its calls connect again after a lost connection.
    IDispatch &AppServer();

    // Time-outs in milliseconds. A connection without its own uses the
    // process-wide default of the moment, which the host sets from its settings.
    int ConnectTimeout() const { return m_connectTimeout.value_or(DefaultConnectTimeout()); }
    void SetConnectTimeout(int ms) { m_connectTimeout = ms; }
    int CallTimeout() const { return m_callTimeout.value_or(DefaultCallTimeout()); }
    void SetCallTimeout(int ms) { m_callTimeout = ms; }
    quint32 MaxMessageSize() const { return m_maxMessageSize; }
    void SetMaxMessageSize(quint32 bytes) { m_maxMessageSize = bytes; }
    // A result the server sends in parts: all of them together.
    qint64 MaxResultSize() const { return m_maxResultSize; }
    void SetMaxResultSize(qint64 bytes) { m_maxResultSize = bytes; }

    // TLS for the link (Wire::tlsConfiguration): this client's certificate
    // and key, the CA the server's certificate is checked against; none:
    // plain TCP. A connection without its own uses the process-wide default
    // of the moment, which the host sets from its settings.
    std::optional<QSslConfiguration> Tls() const { return m_tls.value_or(DefaultTls()); }
    void SetTls(std::optional<QSslConfiguration> tls) { m_tls = std::move(tls); }
    static std::optional<QSslConfiguration> DefaultTls();
    static void SetDefaultTls(std::optional<QSslConfiguration> tls);

    static int DefaultConnectTimeout();
    static void SetDefaultConnectTimeout(int ms);
    static int DefaultCallTimeout();
    static void SetDefaultCallTimeout(int ms);

protected:
    // Connects and binds the server object, raising on any failure.
    void Connect();
    void Disconnect();

private:
    class ServerDispatch;

    // One link and the object bound on it; the link is closed on a failure.
    void bindServerObject();

    QString m_serverName;
    QString m_host = QStringLiteral("localhost");
    int m_port = 0;
    std::optional<int> m_connectTimeout;
    std::optional<int> m_callTimeout;
    quint32 m_maxMessageSize;
    std::optional<std::optional<QSslConfiguration>> m_tls; // unset: the default
    qint64 m_maxResultSize;
    std::unique_ptr<WireChannel> m_channel;
    std::unique_ptr<ServerDispatch> m_dispatch;
};
