#include "WireChannel.h"

#include "ReplyAssembler.h"
#include "SocketErrors.h"
#include "WireError.h"
#include "WireFrameReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocale>
#include <QSslSocket>
#include <QThread>

namespace {

// A blocking call waits in slices of this length.
constexpr int waitSliceMs = 40;

// Between slices, a call made on the interface thread lets timers and
// painting run, so the busy animation turns while the call waits; user input
// stays queued, so the call is still modal for the user.
void serviceInterfaceThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int nextSlice(const QDeadlineTimer &deadline)
{
    return int(qMin<qint64>(waitSliceMs, qMax<qint64>(0, deadline.remainingTime())));
}

QString reason(const QAbstractSocket &socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("conexão recusada");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("servidor não encontrado");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("tempo de espera esgotado");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("falha de rede");
    default:
        return QStringLiteral("erro de rede: %1").arg(socket.errorString());
    }
}

// Why a TLS link could not be had, the server's certificate first: that is
// the one failure this side decides.
QString tlsFailure(const QSslSocket &socket, const QList<QSslError> &certificateErrors, const QString &address)
{
    if (!certificateErrors.isEmpty()) {
        QStringList texts;
        for (const QSslError &error : certificateErrors)
            texts << error.errorString();
        return QStringLiteral("O certificado do servidor de aplicação %1 não foi aceito (%2).")
            .arg(address, texts.join(QStringLiteral("; ")));
    }
    return QStringLiteral("Falha no TLS com o servidor de aplicação %1: a conexão segura foi recusada (%2). "
                          "Verifique o certificado deste cliente e se o servidor usa TLS.")
        .arg(address, socket.errorString());
}

QString seconds(int timeoutMs)
{
    return QLocale().toString(timeoutMs / 1000.0, 'g', 6);
}

} // namespace

WireChannel::WireChannel() = default;

WireChannel::~WireChannel() = default;

QString WireChannel::address() const
{
    return QStringLiteral("%1:%2").arg(m_host).arg(m_port);
}

void WireChannel::open(const QString &host, int port, int timeoutMs, const std::optional<QSslConfiguration> &tls)
{
    close();
    m_host = host;
    m_port = port;
    if (port <= 0 || port > 65535)
        throw ESocketConnectionError(
            QStringLiteral("Porta inválida para o servidor de aplicação: %1.").arg(port));
    const QDeadlineTimer deadline(timeoutMs);
    std::unique_ptr<QTcpSocket> socket;
    if (tls) {
        auto encrypted = std::make_unique<QSslSocket>();
        encrypted->setSslConfiguration(*tls);
        encrypted->connectToHostEncrypted(host, quint16(port));
        waitForConnection(*encrypted, deadline);
        waitForHandshake(*encrypted, deadline);
        socket = std::move(encrypted);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(host, quint16(port));
        waitForConnection(*socket, deadline);
    }
    m_socket = std::move(socket);
    m_answered = false;
}

void WireChannel::waitForConnection(QTcpSocket &socket, const QDeadlineTimer &deadline) const
{
    while (!socket.waitForConnected(nextSlice(deadline)) && !deadline.hasExpired()
           && socket.state() != QAbstractSocket::UnconnectedState)
        serviceInterfaceThread();
    if (socket.state() != QAbstractSocket::ConnectedState) {
        const bool stillTrying = socket.state() != QAbstractSocket::UnconnectedState;
        throw ESocketConnectionError(QStringLiteral("Não foi possível conectar ao servidor de aplicação %1 (%2).")
                                         .arg(address(), stillTrying ? QStringLiteral("tempo de espera esgotado")
                                                                     : reason(socket)));
    }
}

void WireChannel::waitForHandshake(QSslSocket &socket, const QDeadlineTimer &deadline) const
{
    // Taken as they are reported: the socket forgets them when it closes.
    QList<QSslError> certificateErrors;
    QObject::connect(&socket, &QSslSocket::sslErrors,
                     [&certificateErrors](const QList<QSslError> &errors) { certificateErrors += errors; });
    while (!socket.waitForEncrypted(nextSlice(deadline)) && !deadline.hasExpired()
           && socket.state() == QAbstractSocket::ConnectedState)
        serviceInterfaceThread();
    if (socket.isEncrypted())
        return;
    if (socket.state() == QAbstractSocket::ConnectedState)
        throw ESocketConnectionError(QStringLiteral("Falha no TLS com o servidor de aplicação %1: tempo de espera "
                                                    "esgotado na negociação da conexão segura.")
                                         .arg(address()));
    // Closed by the far side in the middle: a server refusing TLS, or one
    // that went away then.
    if (certificateErrors.isEmpty() && socket.error() == QAbstractSocket::RemoteHostClosedError)
        throw ESocketConnectionLost(tlsFailure(socket, certificateErrors, address()));
    throw ESocketConnectionError(tlsFailure(socket, certificateErrors, address()));
}

void WireChannel::close()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

bool WireChannel::isOpen() const
{
    return m_socket != nullptr;
}

// Between calls the server says nothing; it closes a link left idle past its
// time-out. Looking without waiting tells such a link from a live one before
// a request is sent into it.
void WireChannel::dropIfClosedByServer()
{
    if (!m_socket)
        return;
    if (m_socket->bytesAvailable() == 0 && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->waitForReadyRead(0);
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_socket->bytesAvailable() > 0)
        close();
}

void WireChannel::failLink(const QString &message)
{
    close();
    throw ESocketConnectionError(message);
}

// With TLS 1.3 the client's handshake is over before the server has checked
// the client's certificate: a server that refuses it by breaking off the
// link does so before answering anything on it.
QString WireChannel::lostLinkMessage() const
{
    if (qobject_cast<const QSslSocket *>(m_socket.get()) && !m_answered)
        return QStringLiteral("O servidor de aplicação %1 encerrou a conexão segura logo após a negociação TLS, sem "
                              "responder (%2): provavelmente recusou o certificado deste cliente.")
            .arg(address(), m_socket->errorString());
    return QStringLiteral("A conexão com o servidor de aplicação %1 foi perdida.").arg(address());
}

Wire::Message WireChannel::request(const Wire::Message &message, int timeoutMs, quint32 maxMessageSize,
                                   qint64 maxResultSize)
{
    if (!m_socket)
        throw ESocketConnectionError(QStringLiteral("A conexão com o servidor de aplicação está fechada."));
    const QDeadlineTimer deadline(timeoutMs);
    // A server that refuses a message may answer and close before it has all
    // of it: a failed send still looks for that answer.
    send(Wire::encodeFrame(message), deadline, timeoutMs);
    Wire::ReplyAssembler answer(maxResultSize);
    Wire::FrameReader reader(maxMessageSize, answer);
    try {
        for (;;) {
            if (std::optional<Wire::Message> whole = answer.add(Wire::decode(receive(reader, deadline, timeoutMs)))) {
                if (m_socket->state() != QAbstractSocket::ConnectedState)
                    close();
                return std::move(*whole);
            }
        }
    } catch (const Wire::EReplyTooLarge &) {
        failLink(QStringLiteral("A resposta do servidor de aplicação %1 excede o limite de %2 bytes.")
                     .arg(address())
                     .arg(maxResultSize));
    } catch (const Wire::EWireError &) {
        close();
        throw;
    }
}

void WireChannel::send(const QByteArray &frame, const QDeadlineTimer &deadline, int timeoutMs)
{
    m_socket->write(frame);
    while (m_socket->bytesToWrite() > 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())) && deadline.hasExpired())
            failLink(QStringLiteral("O servidor de aplicação %1 não recebeu a chamada em %2 s.")
                         .arg(address(), seconds(timeoutMs)));
    }
}

QByteArray WireChannel::receive(Wire::FrameReader &reader, const QDeadlineTimer &deadline, int timeoutMs)
{
    for (;;) {
        reader.readFrom(*m_socket);
        // Parts read straight into the result are an answer too, with no message.
        m_answered = m_answered || reader.bytesReceived() > 0;
        if (reader.hasMessage())
            return reader.takeMessage();
        if (reader.isOverLimit())
            failLink(QStringLiteral("A resposta do servidor de aplicação %1, de %2 bytes, excede o limite de %3 bytes.")
                         .arg(address())
                         .arg(reader.announcedLength())
                         .arg(reader.maxMessageSize()));
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            const QString message = lostLinkMessage();
            close();
            throw ESocketConnectionLost(message);
        }
        if (deadline.hasExpired())
            failLink(QStringLiteral("O servidor de aplicação %1 não respondeu em %2 s.").arg(address(), seconds(timeoutMs)));
        if (!m_socket->waitForReadyRead(nextSlice(deadline)))
            serviceInterfaceThread();
    }
}
