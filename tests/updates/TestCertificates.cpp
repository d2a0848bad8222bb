#include "TestCertificates.hpp"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace kvip::testing {

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

TestCertificates::TestCertificates() {
    if (!folder_.isValid()) {
        throw std::runtime_error("no temporary folder for the certificates");
    }
    makeCA("ca");
    makeCA("rogue-ca");
    trustedCA = QSslCertificate(contents(path("ca.pem")));
    localhost = makeServer("localhost", "ca", "DNS:localhost,IP:127.0.0.1", "2");
    otherName = makeServer("other", "ca", "DNS:other.example", "2");
    // A negative validity ends the certificate a day before it was issued.
    expired = makeServer("expired", "ca", "DNS:localhost,IP:127.0.0.1", "-1");
    untrusted = makeServer("untrusted", "rogue-ca", "DNS:localhost,IP:127.0.0.1", "2");
}

const TestCertificates& TestCertificates::shared() {
    static const TestCertificates certificates;
    return certificates;
}

void TestCertificates::openssl(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder_.path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + ": " +
                                 process.readAllStandardError().toStdString());
    }
}

void TestCertificates::makeCA(const QString& name) {
    openssl(QStringList{"req", "-x509"} + ecKey +
            QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-subj",
                        "/CN=Kvip AI test " + name, "-days", "2", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
}

ServerIdentity TestCertificates::makeServer(const QString& name, const QString& ca,
                                            const QString& altNames, const QString& days) {
    openssl(QStringList{"req"} + ecKey +
            QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
    QFile extensions(path(name + ".ext"));
    if (!extensions.open(QIODevice::WriteOnly)) {
        throw std::runtime_error("cannot write the certificate extensions");
    }
    extensions.write("subjectAltName=" + altNames.toUtf8() + "\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    openssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
             "-CAcreateserial", "-out", name + ".pem", "-days", days, "-extfile", name + ".ext"});
    ServerIdentity identity;
    identity.chain = {QSslCertificate(contents(path(name + ".pem")))};
    identity.key = QSslKey(contents(path(name + ".key")), QSsl::Ec);
    if (identity.chain.first().isNull() || identity.key.isNull()) {
        throw std::runtime_error("cannot load the certificate " + name.toStdString());
    }
    return identity;
}

} // namespace kvip::testing
