/*
 * Builds a TLS configuration from PEM files, raising an Exception at the first one it cannot use.
 * The certificate is read first, then the key with its optional passphrase, then the CA list, all
 * through readFile. Nothing is kept between calls, so a later call reads the files again.
 */
#include "WireTls.h"

#include "SysUtils.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace Wire {
namespace {

QByteArray readFile(const QString &path, const char *what)
{
    if (path.isEmpty())
        throw Exception(QStringLiteral("Falta o arquivo %1 do TLS.").arg(QLatin1String(what)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler o arquivo %1 do TLS %2: %3.")
                            .arg(QLatin1String(what), path, file.errorString()));
    return file.readAll();
}

QList<QSslCertificate> certificates(const QString &path, const char *what)
{
    const QList<QSslCertificate> found = QSslCertificate::fromData(readFile(path, what), QSsl::Pem);
    if (found.isEmpty())
        throw Exception(QStringLiteral("O arquivo %1 do TLS %2 não contém nenhum certificado PEM.")
                            .arg(QLatin1String(what), path));
    return found;
}

QByteArray passphrase(const QString &path)
{
    if (path.isEmpty())
        return {};
    // trimmed drops the carriage return of a CRLF file, but also blanks at either end, so a
    // passphrase that begins or ends with a space cannot be given this way.
    return readFile(path, "da senha da chave").split('\n').first().trimmed();
}

// PEM does not say the key's algorithm in a way QSslKey reads ahead: each
// one is tried.
QSslKey privateKey(const QString &path, const QString &passphraseFile)
{
    const QByteArray pem = readFile(path, "da chave privada");
    const QByteArray secret = passphrase(passphraseFile);
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey, secret);
        // A null key may mean the wrong algorithm or the wrong passphrase; QSslKey does not tell
        // which, so the message below names both causes.
        if (!key.isNull())
            return key;
    }
    throw Exception(QStringLiteral("O arquivo da chave privada do TLS %1 não contém uma chave PEM legível "
                                   "(ou a senha da chave não confere).")
                        .arg(path));
}

} // namespace

QSslConfiguration tlsConfiguration(const TlsFiles &files)
{
    const QSslCertificate own = certificates(files.certificate, "do certificado").first();
    // Checked before the key is read, so an expired certificate is reported here with its file and
    // date rather than as a failed handshake later.
    if (own.expiryDate() < QDateTime::currentDateTimeUtc())
        throw Exception(QStringLiteral("O certificado do TLS %1 expirou em %2.")
                            .arg(files.certificate, own.expiryDate().toString(Qt::ISODate)));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setLocalCertificate(own);
    configuration.setPrivateKey(privateKey(files.privateKey, files.keyPassphraseFile));
    configuration.setCaCertificates(certificates(files.caCertificates, "da CA"));
    // Set explicitly because a server socket by default asks for the peer's certificate without
    // requiring one.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace Wire
