#pragma once

#include "kvip/platform/Services.hpp"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <cstdint>
#include <functional>

namespace kvip {

// Where the update feed lives. The program passes the build setting; tests also give a port and
// a CA that only their own requests trust.
struct UpdateServer {
    QString host = QStringLiteral(KVIP_UPDATE_HOST);
    int port = -1;
    QList<QSslCertificate> trustedCAs;
};

class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController(const Services& services, UpdateServer server = {}, QObject* parent = nullptr);
    ~UpdateController() override;

    // The running copy's version and build (build settings).
    static QString version();
    std::int64_t build() const { return build_; }
    const QString& host() const { return server_.host; }

    bool checking() const { return checking_; }
    std::function<void(bool)> onCheckingChanged;

    void check();

private:
    Services services_;
    UpdateServer server_;
    std::int64_t build_ = 0;
    bool checking_ = false;
};

} // namespace kvip
