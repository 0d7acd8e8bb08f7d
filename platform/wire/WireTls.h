#pragma once

#include <QSslConfiguration>
#include <QString>

// TLS on the wire, the same on both sides: each side shows its own
// certificate and proves its key, and trusts only the certificates of the
// company's CA file to vouch for the other side (docs/deployment.md).
namespace Wire {

struct TlsFiles
{
    QString certificate;     // PEM, this side's certificate
    QString privateKey;      // PEM, its key; never logged
    QString caCertificates;  // PEM, the CA that signs the other side's certificates
    QString keyPassphraseFile; // optional: a file whose first line unlocks an encrypted key

    bool isEmpty() const { return certificate.isEmpty() && privateKey.isEmpty() && caCertificates.isEmpty(); }
};

// TLS 1.2 or later, the peer's certificate required and checked against the
// CA file alone (the system's roots are not trusted). Raises Exception, in
// Portuguese and naming the file (never the key's contents), when a file is
// missing, unreadable, not PEM, or when a certificate has expired.
QSslConfiguration tlsConfiguration(const TlsFiles &files);

} // namespace Wire
