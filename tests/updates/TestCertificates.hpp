#pragma once

#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>

namespace kvip::testing {

// A server's certificate chain and key.
struct ServerIdentity {
    QList<QSslCertificate> chain;
    QSslKey key;
};

// Certificates made with the openssl command for one test run: a CA the tests trust, and
// server identities that the client must accept or refuse.
class TestCertificates {
public:
    TestCertificates();

    QSslCertificate trustedCA;
    ServerIdentity localhost; // signed by the trusted CA for localhost and 127.0.0.1
    ServerIdentity otherName; // signed by the trusted CA for another name only
    ServerIdentity expired;   // signed by the trusted CA for localhost, no longer valid
    ServerIdentity untrusted; // for localhost, signed by a CA nobody trusts

    static const TestCertificates& shared();

private:
    void openssl(const QStringList& arguments);
    struct Validity {
        QDateTime from;
        QDateTime until;
    };
    void makeCA(const QString& name);
    ServerIdentity makeServer(const QString& name, const QString& ca, const QString& altNames,
                              const Validity& validity);
    QString path(const QString& file) const { return folder_.filePath(file); }

    QTemporaryDir folder_;
};

} // namespace kvip::testing
