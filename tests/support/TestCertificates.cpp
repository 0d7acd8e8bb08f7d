#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace {

// A CA config of our own, so nothing depends on the system's openssl.cnf:
// `openssl ca` takes the dates from the command line, an expired
// certificate included.
const char caConfig[] = R"([ca]
default_ca = test_ca
[test_ca]
dir = %1
database = $dir/index.txt
new_certs_dir = $dir
serial = $dir/serial
default_md = sha256
policy = any_name
unique_subject = no
[any_name]
commonName = supplied
[req]
distinguished_name = dn
[dn]
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[server_ext]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
[client_ext]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = clientAuth
)";

const QStringList ecKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

} // namespace

const TestCertificates &TestCertificates::shared()
{
    static const TestCertificates certificates;
    return certificates;
}

TestCertificates::TestCertificates()
{
    if (!m_folder.isValid())
        throw std::runtime_error("no temporary folder for the test certificates");
    QFile config(file("openssl.cnf"));
    if (!config.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the openssl config");
    config.write(QString::fromLatin1(caConfig).arg(m_folder.path()).toUtf8());
    config.close();
    // Both CAs number their certificates from one serial file and list them
    // in one database: they are only ever told apart by their keys.
    QFile(file("index.txt")).open(QIODevice::WriteOnly);
    QFile serial(file("serial"));
    serial.open(QIODevice::WriteOnly);
    serial.write("01\n");
    serial.close();
    makeCa(QStringLiteral("company-ca"), QStringLiteral("CA da Empresa (teste)"));
    makeCa(QStringLiteral("other-ca"), QStringLiteral("Outra CA (teste)"));
    const QStringList valid = {QStringLiteral("-days"), QStringLiteral("30")};
    makeLeaf(QStringLiteral("server"), QStringLiteral("company-ca"), QStringLiteral("appserver (teste)"),
             QStringLiteral("server_ext"), valid);
    makeLeaf(QStringLiteral("client"), QStringLiteral("company-ca"), QStringLiteral("estação (teste)"),
             QStringLiteral("client_ext"), valid);
    makeLeaf(QStringLiteral("other-client"), QStringLiteral("other-ca"), QStringLiteral("intruso (teste)"),
             QStringLiteral("client_ext"), valid);
    makeLeaf(QStringLiteral("expired-client"), QStringLiteral("company-ca"), QStringLiteral("estação antiga (teste)"),
             QStringLiteral("client_ext"),
             {QStringLiteral("-startdate"), QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"),
              QStringLiteral("20200201000000Z")});
}

void TestCertificates::openssl(const QStringList &arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_folder.path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + " failed: "
                                 + process.readAllStandardError().toStdString());
}

void TestCertificates::makeCa(const QString &name, const QString &commonName) const
{
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
            + QStringList{QStringLiteral("-config"), file("openssl.cnf"), QStringLiteral("-extensions"),
                          QStringLiteral("ca_ext"), QStringLiteral("-keyout"), name + ".key", QStringLiteral("-out"),
                          name + ".pem", QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                          "/CN=" + commonName, QStringLiteral("-utf8")});
}

void TestCertificates::makeLeaf(const QString &name, const QString &ca, const QString &commonName,
                                const QString &extensions, const QStringList &validity) const
{
    openssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey
            + QStringList{QStringLiteral("-config"), file("openssl.cnf"), QStringLiteral("-keyout"), name + ".key",
                          QStringLiteral("-out"), name + ".csr", QStringLiteral("-subj"), "/CN=" + commonName,
                          QStringLiteral("-utf8")});
    openssl(QStringList{QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"),
                        QStringLiteral("-utf8"), QStringLiteral("-config"), file("openssl.cnf"),
                        QStringLiteral("-name"), QStringLiteral("test_ca"), QStringLiteral("-cert"), ca + ".pem",
                        QStringLiteral("-keyfile"), ca + ".key", QStringLiteral("-extensions"), extensions,
                        QStringLiteral("-in"), name + ".csr", QStringLiteral("-out"), name + ".pem"}
            + validity);
}

Wire::TlsFiles TestCertificates::server() const
{
    return {file("server.pem"), file("server.key"), companyCa(), {}};
}

Wire::TlsFiles TestCertificates::client() const
{
    return {file("client.pem"), file("client.key"), companyCa(), {}};
}

Wire::TlsFiles TestCertificates::otherCaClient() const
{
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
    if (!files.certificate.isEmpty()) {
        configuration.setLocalCertificate(QSslCertificate(readAll(files.certificate)));
        configuration.setPrivateKey(QSslKey(readAll(files.privateKey), QSsl::Ec));
    }
    return configuration;
}

QSslConfiguration TestCertificates::clientWithoutCertificate() const
{
    return clientConfiguration({{}, {}, companyCa(), {}});
}
