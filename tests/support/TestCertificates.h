#pragma once

#include "WireTls.h"

#include <QSslConfiguration>
#include <QTemporaryDir>

// A company CA, a CA of someone else and the certificates the TLS tests
// need, made at run time by scripts/test-certificates in a folder of the
// test process (EC P-256 keys, worth nothing outside it). The server's
// certificate is for 127.0.0.1 and localhost.
class TestCertificates
{
public:
    // Made on first use, once per process; raises std::runtime_error with
    // openssl's own words when a step fails.
    static const TestCertificates &shared();

    QString companyCa() const { return file("company-ca.pem"); }
    QString otherCa() const { return file("other-ca.pem"); }
    // The server's files, its clients checked against the company CA.
    Wire::TlsFiles server() const;
    // A client of the company, checking the server against the company CA.
    Wire::TlsFiles client() const;
    // A client whose certificate another CA signed.
    Wire::TlsFiles otherCaClient() const;
    // The client with its key encrypted, and the file of its passphrase.
    Wire::TlsFiles encryptedClient() const;
    // A client whose certificate, of the company CA, expired in 2020.
    Wire::TlsFiles expiredClient() const;

    // The configuration a client would use with these files, made without
    // Wire::tlsConfiguration's own checks, so that an expired certificate
    // can be shown to a server.
    static QSslConfiguration clientConfiguration(const Wire::TlsFiles &files);
    // A client that trusts the company CA but shows no certificate.
    QSslConfiguration clientWithoutCertificate() const;

private:
    TestCertificates();
    QString file(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_folder;
};
