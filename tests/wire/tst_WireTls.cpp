/*
 * Checks the QSslConfiguration that Wire::tlsConfiguration builds from a set of file paths, and
 * the Exception it throws when one of them is unusable. The good cases read the protocol, peer
 * verification, certificates and key back from the result. The bad ones form a table: each row's
 * function takes valid files, spoils one field and hands them to a single parameterised test,
 * which looks for the row's text in the error. That test writes wrong.pass into a temporary folder
 * first, because two rows point at it.
 */
#include "SysUtils.h"
#include "TestCertificates.h"
#include "WireTls.h"

#include <QFile>
#include <QSslKey>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WireTls, ConfigurationTrustsTheCaFileAloneAndAsksForThePeersCertificate)
{
    const TestCertificates &certificates = TestCertificates::shared();
    const QSslConfiguration configuration = Wire::tlsConfiguration(certificates.client());
    EXPECT_EQ(configuration.protocol(), QSsl::TlsV1_2OrLater);
    // Set explicitly, VerifyPeer makes a server demand a client certificate too; Qt's automatic
    // mode would only request one there.
    EXPECT_EQ(configuration.peerVerifyMode(), QSslSocket::VerifyPeer);
    // Stops the test here on any other count, since first() must not be called on an empty list.
    ASSERT_EQ(configuration.caCertificates().size(), 1);
    EXPECT_EQ(configuration.caCertificates().first().subjectDisplayName(), QStringLiteral("CA da Empresa (teste)"));
    EXPECT_FALSE(configuration.privateKey().isNull());
    EXPECT_EQ(configuration.localCertificate().subjectDisplayName(), QStringLiteral("estação (teste)"));
}

TEST(WireTls, EncryptedKeyIsOpenedWithThePassphraseFromItsFile)
{
    const Wire::TlsFiles files = TestCertificates::shared().encryptedClient();
    const QSslKey key = Wire::tlsConfiguration(files).privateKey();
    // Two null keys would give equal PEM text, so the comparison below proves something only once
    // this one is known to be loaded.
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(key.toPem(), Wire::tlsConfiguration(TestCertificates::shared().client()).privateKey().toPem());
}

struct BadFiles
{
    const char *name;
    // A function rather than ready-made files, so that the certificates are requested when the
    // test runs, not while the table is registered. It receives the temporary folder, which
    // doesn't exist before then.
    Wire::TlsFiles (*files)(const QString &folder);
    // UTF-8 text that the error must contain; it needn't be the whole message, so the folder's
    // changing path can stay out of it.
    const char *message;
};

// Lets googletest print a row by its name instead of dumping the struct's bytes.
void PrintTo(const BadFiles &row, std::ostream *out)
{
    *out << row.name;
}

class WireTlsRefused : public testing::TestWithParam<BadFiles>
{
};

// Every message names the file at fault, never what a key file holds.
TEST_P(WireTlsRefused, NamingTheFile)
{
    QTemporaryDir folder;
    QFile wrong(folder.filePath(QStringLiteral("wrong.pass")));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write("outra senha\n");
    // Closing flushes the buffered text, so the file has its content when it is opened again by
    // path.
    wrong.close();
    try {
        Wire::tlsConfiguration(GetParam().files(folder.path()));
        // Reached only if nothing was thrown.
        FAIL() << "accepted";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().message))) << error.Message().toStdString();
        // PEM blocks open with a BEGIN line, so finding that word would mean file content had
        // reached the message.
        EXPECT_FALSE(error.Message().contains(QStringLiteral("BEGIN"))) << error.Message().toStdString();
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, WireTlsRefused,
    testing::Values(
        BadFiles{"WrongPassphrase",
                 [](const QString &folder) {
                     Wire::TlsFiles files = TestCertificates::shared().encryptedClient();
                     files.keyPassphraseFile = folder + "/wrong.pass";
                     return files;
                 },
                 "client-encrypted.key não contém uma chave PEM legível (ou a senha da chave não confere)."},
        BadFiles{"EncryptedKeyWithoutPassphrase",
                 [](const QString &) {
                     Wire::TlsFiles files = TestCertificates::shared().encryptedClient();
                     files.keyPassphraseFile.clear();
                     return files;
                 },
                 "client-encrypted.key não contém uma chave PEM legível"},
        BadFiles{"MissingCa",
                 [](const QString &folder) {
                     Wire::TlsFiles files = TestCertificates::shared().client();
                     // Nothing creates none.pem, so this row fails at reading the file.
                     files.caCertificates = folder + "/none.pem";
                     return files;
                 },
                 "Não foi possível ler o arquivo da CA do TLS"},
        BadFiles{"CaFileWithoutCertificate",
                 [](const QString &folder) {
                     Wire::TlsFiles files = TestCertificates::shared().client();
                     // This file exists and can be read but holds no certificate, which separates
                     // this case from the missing file above.
                     files.caCertificates = folder + "/wrong.pass";
                     return files;
                 },
                 "wrong.pass não contém nenhum certificado PEM."}),
    [](const testing::TestParamInfo<BadFiles> &info) { return std::string(info.param.name); });

} // namespace
