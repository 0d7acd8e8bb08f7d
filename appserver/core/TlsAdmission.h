#pragma once

#include "ServerLog.h"

#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <functional>
#include <memory>

// A connection to a TLS port from its first byte until it may be served:
// the handshake, then the client's certificate checked against the
// company's CA (the only roots the server's configuration trusts). Nothing
// the client sends is read as the protocol before that; a client refused
// gets, where the link allows, one error frame saying why (see
// docs/protocol.md), and its link is closed.
//
// - First bytes that are not a TLS handshake: a client speaking the plain
//   protocol. It is told, in plain, that the server requires TLS.
// - A certificate missing, expired, not yet valid or not signed by the CA:
//   the handshake is let finish so the refusal can travel encrypted.
// - A handshake that fails (garbage, a client that refuses the server's
//   certificate) or does not end within `timeoutMs` of connecting: cut
//   without a word.
//
// Exactly one of `admitted` or `refused` is called, once; the owner
// destroys the admission afterwards, not from within that call.
class TlsAdmission : public QObject
{
public:
    using Admitted = std::function<void(std::unique_ptr<QSslSocket>)>;
    // The socket and what to tell it before closing (nothing when empty).
    using Refused = std::function<void(std::unique_ptr<QTcpSocket>, const QByteArray &refusal)>;

    TlsAdmission(std::unique_ptr<QSslSocket> socket, const ServerLog &log, int timeoutMs, Admitted admitted,
                 Refused refused);
    ~TlsAdmission() override;

    void start();
    // True once `admitted` or `refused` has been called.
    bool isFinished() const { return !m_socket; }
    // The server is stopping: the client is cut.
    void abort();

private:
    void firstBytes();
    void handshakeDone();
    void failed();
    void refuse(LogLevel level, const char *reason, const QString &detail, const QByteArray &refusal);

    std::unique_ptr<QSslSocket> m_socket;
    const ServerLog &m_log;
    QString m_peer;
    Admitted m_admitted;
    Refused m_refused;
    QTimer m_timeout;
    QList<QSslError> m_certificateErrors;
};
