#pragma once

#include "kvip/platform/Workspace.hpp"
#include "updates/UpdateAlert.hpp"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace kvip {

// Where the update feed lives. The program passes the build setting; tests also give a port and
// a CA that only their own requests trust.
struct UpdateServer {
    QString host = QStringLiteral(KVIP_UPDATE_HOST);
    int port = -1;
    QList<QSslCertificate> trustedCAs;
    // Silence allowed between two bytes, and the time a whole check may take.
    std::chrono::milliseconds transferTimeout{10000};
    std::chrono::milliseconds deadline{15000};
};

class UpdateController : public QObject {
    Q_OBJECT
public:
    // `workspace` opens the download page.
    explicit UpdateController(Workspace& workspace, UpdateServer server = {},
                              QObject* parent = nullptr);
    ~UpdateController() override;

    // The running copy's version and build (build settings).
    static QString version();
    std::int64_t build() const { return build_; }
    const QString& host() const { return server_.host; }

    bool checking() const { return checking_; }
    std::function<void(bool)> onCheckingChanged;

    void check();

    // https://HOST/updates.json and https://HOST/#download.
    QUrl feedURL() const;
    QUrl downloadPage() const;

    // Shows an alert and returns the index of the button pressed; application-modal message
    // boxes unless replaced.
    std::function<int(const UpdateAlert&)> presentAlert;

private:
    void setChecking(bool checking);
    void answer(const std::optional<QByteArray>& body);

    Workspace& workspace_;
    UpdateServer server_;
    std::int64_t build_ = 0;
    bool checking_ = false;
};

} // namespace kvip
