/*
 * Drives the openssl command in a temporary folder to make two certificate authorities and four
 * server identities, then loads the results into Qt objects. The constructor makes both
 * authorities first, because makeServer signs with their key and certificate files. Each server
 * identity goes from a key and signing request, through an extension file with its alternative
 * names, to a signed certificate. A failing step throws std::runtime_error, so no half-made set
 * reaches a test.
 */
#include "TestCertificates.hpp"

#include <QDateTime>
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

// With -nodes the private key is written unencrypted, so openssl and QSslKey can read it without a
// passphrase.
const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

void write(const QString& path, const QByteArray& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// A time as openssl's -startdate and -enddate take it (UTC).
QString opensslTime(const QDateTime& time) {
    // The Z suffix claims UTC, so the conversion has to come first; a local time written this way
    // would shift the validity by the zone's offset.
    return time.toUTC().toString(QStringLiteral("yyMMddHHmmss")) + 'Z';
}

// What "openssl ca" needs to sign one certificate with given dates: a database, a serial file
// and a policy that takes any subject.
const QByteArray caConfig = "[ca]\ndefault_ca = test\n"
                            "[test]\ndatabase = index.txt\nserial = serial\nnew_certs_dir = .\n"
                            "default_md = sha256\npolicy = any\nunique_subject = no\n"
                            "[any]\ncommonName = supplied\n";

} // namespace

TestCertificates::TestCertificates() {
    if (!folder_.isValid()) {
        throw std::runtime_error("no temporary folder for the certificates");
    }
    makeCA("ca");
    makeCA("rogue-ca");
    trustedCA = QSslCertificate(contents(path("ca.pem")));
    const auto now = QDateTime::currentDateTimeUtc();
    const Validity twoDays{now, now.addDays(2)};
    localhost = makeServer("localhost", "ca", "DNS:localhost,IP:127.0.0.1", twoDays);
    otherName = makeServer("other", "ca", "DNS:other.example", twoDays);
    // Valid for a day that ended yesterday.
    expired = makeServer("expired", "ca", "DNS:localhost,IP:127.0.0.1",
                         {now.addDays(-2), now.addDays(-1)});
    // Names and dates match those of localhost and only the signer differs, so a refusal can be
    // put down to the authority.
    untrusted = makeServer("untrusted", "rogue-ca", "DNS:localhost,IP:127.0.0.1", twoDays);
}

const TestCertificates& TestCertificates::shared() {
    // Made on the first call and kept until the process ends, so the openssl runs are paid for
    // once; if the constructor throws, the next call tries again.
    static const TestCertificates certificates;
    return certificates;
}

void TestCertificates::openssl(const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder_.path());
    process.start(QStringLiteral("openssl"), arguments);
    // waitForFinished also returns false when openssl could not be started, so a missing command
    // ends here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(' ').toStdString() + ": " +
                                 process.readAllStandardError().toStdString());
    }
}

void TestCertificates::makeCA(const QString& name) {
    // With -x509, req writes a self-signed certificate instead of a request, and CA:TRUE allows it
    // to sign others.
    openssl(QStringList{"req", "-x509"} + ecKey +
            QStringList{"-keyout", name + ".key", "-out", name + ".pem", "-subj",
                        "/CN=Kvip AI test " + name, "-days", "2", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
}

ServerIdentity TestCertificates::makeServer(const QString& name, const QString& ca,
                                            const QString& altNames, const Validity& validity) {
    openssl(QStringList{"req"} + ecKey +
            QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
    write(path(name + ".ext"),
          "subjectAltName=" + altNames.toUtf8() + "\nextendedKeyUsage=serverAuth\n");
    // "openssl ca" takes any start and end date (x509 -days refuses to end before it starts).
    write(path("signing.cnf"), caConfig);
    // Emptied for each signing, so that openssl ca starts with no record of the certificates made
    // before.
    write(path("index.txt"), {});
    const QStringList signing = {"-cert", ca + ".pem", "-keyfile", ca + ".key"};
    const QStringList dates = {"-startdate", opensslTime(validity.from), "-enddate",
                               opensslTime(validity.until)};
    openssl(QStringList{"ca", "-batch", "-notext", "-config", "signing.cnf", "-create_serial"} +
            signing + dates +
            QStringList{"-in", name + ".csr", "-out", name + ".pem", "-extfile", name + ".ext"});
    ServerIdentity identity;
    identity.chain = {QSslCertificate(contents(path(name + ".pem")))};
    identity.key = QSslKey(contents(path(name + ".key")), QSsl::Ec);
    // Qt hands back a null object for PEM data it cannot parse, so loading errors only show up
    // here.
    if (identity.chain.first().isNull() || identity.key.isNull()) {
        throw std::runtime_error("cannot load the certificate " + name.toStdString());
    }
    return identity;
}

} // namespace kvip::testing
