/*
 * Makes the test certificates by running a script into a temporary folder, then hands out their
 * paths in the sets that a server or client needs. The one instance behind `shared` owns the
 * folder, so the paths hold until the process exits. clientConfiguration goes further and loads a
 * set into a Qt configuration.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

// C++ initialises a static local once even when threads race for it. If the constructor throws,
// the next call tries again.
const TestCertificates &TestCertificates::shared()
{
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder for the test certificates");
    QProcess script;
    script.start(QStringLiteral(COT_TEST_CERTIFICATES_SCRIPT), {m_folder.path()});
    if (!script.waitForFinished(60'000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        throw std::runtime_error("scripts/test-certificates failed: " + script.readAllStandardError().toStdString());
}

Wire::TlsFiles TestCertificates::server() const
{
    // The last field is the file of the key's passphrase, left empty because this key is not
    // encrypted.
    return {file("server.pem"), file("server.key"), companyCa(), {}};
}

Wire::TlsFiles TestCertificates::client() const
{
    return {file("client.pem"), file("client.key"), companyCa(), {}};
}

Wire::TlsFiles TestCertificates::encryptedClient() const
{
    // The certificate is the same as in client(); only the key's file differs.
    return {file("client.pem"), file("client-encrypted.key"), companyCa(), file("client.pass")};
}

Wire::TlsFiles TestCertificates::otherCaClient() const
{
    // The CA here is the one this client checks the server with, so it stays the company's: the
    // mismatch lies in the client's own certificate alone.
    return {file("other-client.pem"), file("other-client.key"), companyCa(), {}};
}

Wire::TlsFiles TestCertificates::expiredClient() const
{
    return {file("expired-client.pem"), file("expired-client.key"), companyCa(), {}};
}

QSslConfiguration TestCertificates::clientConfiguration(const Wire::TlsFiles &files)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setCaCertificates(QSslCertificate::fromData(readAll(files.caCertificates)));
    // An empty path means a client that shows no certificate, which clientWithoutCertificate
    // relies on.
    if (!files.certificate.isEmpty()) {
        configuration.setLocalCertificate(QSslCertificate(readAll(files.certificate)));
        // QSslKey must be told the algorithm, so the key has to be an EC one. No passphrase is
        // given, so it must be unencrypted as well.
        configuration.setPrivateKey(QSslKey(readAll(files.privateKey), QSsl::Ec));
    }
    return configuration;
}

QSslConfiguration TestCertificates::clientWithoutCertificate() const
{
    return clientConfiguration({{}, {}, companyCa(), {}});
}
