/*
 * Takes a freshly accepted socket through a look at its first byte, the TLS handshake and the
 * certificate verdict, then gives it away. start() wires the signals and the timer, firstBytes()
 * begins the handshake and handshakeDone() decides; a timeout, a socket error or abort() goes
 * through refuse(). Moving m_socket out marks the end, which is why handlers test it for null.
 * Both ways out stop the timer and disconnect the socket first, so nothing fires after the
 * handover.
 */
#include "TlsAdmission.h"

#include "WireCodec.h"

#include <algorithm>

namespace {

// Every TLS record, the first of a handshake included, starts with its type.
constexpr char tlsHandshakeRecord = 0x16;

QByteArray refusalFrame(const QString &message)
{
    return Wire::encodeFrame(Wire::ErrorReply{QStringLiteral("EAppServerError"), message, true});
}

// Why a certificate is refused, as the client's user reads it.
QString certificateRefusal(const QList<QSslError> &errors)
{
    const auto has = [&errors](QSslError::SslError kind) {
        return std::any_of(errors.begin(), errors.end(), [kind](const QSslError &e) { return e.error() == kind; });
    };
    // Stands when no test below matches. The first match wins: a certificate both expired and of
    // the wrong purpose is reported as expired.
    QString reason = QStringLiteral("ele não foi emitido pela CA da empresa");
    if (has(QSslError::NoPeerCertificate))
        reason = QStringLiteral("nenhum certificado foi apresentado");
    else if (has(QSslError::CertificateExpired))
        reason = QStringLiteral("ele expirou");
    else if (has(QSslError::CertificateNotYetValid))
        reason = QStringLiteral("ele ainda não é válido");
    else if (has(QSslError::CertificateRevoked))
        reason = QStringLiteral("ele foi revogado");
    else if (has(QSslError::InvalidPurpose))
        reason = QStringLiteral("ele não é um certificado de cliente");
    return QStringLiteral("O servidor de aplicação recusou o certificado deste cliente: %1.").arg(reason);
}

// For the log, which gets every error, while the client is told a single reason.
QString errorList(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    return texts.join(QStringLiteral("; "));
}

} // namespace

// m_socket is declared before m_peer, so it is already filled when the peer's text is read from
// it. The text is kept because a disconnected socket no longer reports its peer.
TlsAdmission::TlsAdmission(std::unique_ptr<QSslSocket> socket, const ServerLog &log, int timeoutMs,
                           Admitted admitted, Refused refused)
    : m_socket(std::move(socket)), m_log(log),
      m_peer(QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort())),
      m_admitted(std::move(admitted)), m_refused(std::move(refused))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
}

TlsAdmission::~TlsAdmission()
{
    // Members die in reverse order, m_certificateErrors and m_timeout before m_socket: a signal
    // from the dying socket must not reach handlers that use them.
    if (m_socket)
        m_socket->disconnect(this);
}

void TlsAdmission::start()
{
    connect(m_socket.get(), &QSslSocket::readyRead, this, &TlsAdmission::firstBytes);
    connect(m_socket.get(), &QSslSocket::encrypted, this, &TlsAdmission::handshakeDone);
    connect(m_socket.get(), &QSslSocket::errorOccurred, this, &TlsAdmission::failed);
    // Certificate problems are collected, not fatal here: the verdict comes
    // once the link is encrypted, so it can be told to the client.
    connect(m_socket.get(), &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        m_certificateErrors += errors;
        // Has to be called while the signal is being delivered, or the socket drops the connection
        // on these errors.
        m_socket->ignoreSslErrors();
    });
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        refuse(LogLevel::Warning, "tls-timeout", QStringLiteral("ms=%1").arg(m_timeout.interval()), {});
    });
    // Started before any byte is seen, so a client that connects and stays silent is cut too.
    m_timeout.start();
    // Covers bytes buffered before readyRead was connected. A refusal can therefore happen before
    // start() returns.
    firstBytes();
}

// Looked at before the handshake: a plain socket's bytes stay unread.
void TlsAdmission::firstBytes()
{
    if (!m_socket || m_socket->mode() != QSslSocket::UnencryptedMode || m_socket->isEncrypted())
        return;
    char first = 0;
    // Peeked because the handshake needs the record whole, its first byte included.
    if (m_socket->peek(&first, 1) < 1)
        return;
    // Later readyRead signals announce decrypted data, which belongs to whoever receives the
    // socket.
    disconnect(m_socket.get(), &QSslSocket::readyRead, this, &TlsAdmission::firstBytes);
    if (first != tlsHandshakeRecord)
        return refuse(LogLevel::Warning, "tls-plaintext", {},
                      refusalFrame(QStringLiteral("O servidor de aplicação exige uma conexão segura (TLS) com o "
                                                  "certificado do cliente; configure-o e conecte novamente.")));
    m_socket->startServerEncryption();
}

void TlsAdmission::handshakeDone()
{
    if (!m_socket)
        return;
    QList<QSslError> errors = m_certificateErrors;
    // A missing certificate may raise no sslErrors, so it is turned into an error here; otherwise
    // an empty list would admit the client.
    if (m_socket->peerCertificate().isNull() && errors.isEmpty())
        errors.append(QSslError(QSslError::NoPeerCertificate));
    if (!errors.isEmpty())
        return refuse(LogLevel::Warning, "tls-certificate-refused",
                      QStringLiteral("subject=%1 errors=%2")
                          .arg(ServerLog::value(m_socket->peerCertificate().subjectDisplayName()),
                               ServerLog::value(errorList(errors))),
                      refusalFrame(certificateRefusal(errors)));
    m_timeout.stop();
    m_socket->disconnect(this);
    m_log.write(LogLevel::Debug, "tls-admitted",
                QStringLiteral("peer=%1 subject=%2")
                    .arg(m_peer, ServerLog::value(m_socket->peerCertificate().subjectDisplayName())));
    // m_socket is null before the callback's body runs, so isFinished() is already true inside it.
    m_admitted(std::move(m_socket));
}

void TlsAdmission::failed()
{
    if (!m_socket)
        return;
    // A peer that leaves without a word (a balancer's health check, a port
    // scan) is not worth a warning.
    const bool leftSilently = m_socket->error() == QAbstractSocket::RemoteHostClosedError;
    refuse(leftSilently ? LogLevel::Debug : LogLevel::Warning, "tls-handshake-failed",
           QStringLiteral("error=%1").arg(ServerLog::value(m_socket->errorString())), {});
}

void TlsAdmission::abort()
{
    // Does nothing once finished, so it may be repeated.
    if (m_socket)
        refuse(LogLevel::Debug, "tls-shutdown", {}, {});
}

// Needs a non-null m_socket. Disconnecting comes before the handover so that closing the socket
// cannot lead back into failed().
void TlsAdmission::refuse(LogLevel level, const char *reason, const QString &detail, const QByteArray &refusal)
{
    m_timeout.stop();
    m_socket->disconnect(this);
    m_log.write(level, reason, detail.isEmpty() ? QStringLiteral("peer=%1").arg(m_peer)
                                                            : QStringLiteral("peer=%1 %2").arg(m_peer, detail));
    m_refused(std::move(m_socket), refusal);
}
