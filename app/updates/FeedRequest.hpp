#pragma once

#include "updates/UpdateController.hpp"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kvip {

// One GET of the update feed with the guards a feed needs: nothing read from or kept in a
// cookie jar or cache, HTTPS to the feed's host only, a bounded body and a bounded time.
// Reports the body of a 200 response, or none on any failure, once; then deletes itself.
class FeedRequest : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumBodySize = 16384;
    using Completion = std::function<void(std::optional<QByteArray>)>;

    FeedRequest(const UpdateServer& server, const QUrl& feed, Completion completion,
                QObject* parent);

private:
    void checkAnnouncedSize();
    void readBody();
    void finish();
    bool accepted() const;

    QUrl feed_;
    Completion completion_;
    QNetworkAccessManager* manager_;
    QNetworkReply* reply_ = nullptr;
    QTimer deadline_;
    QByteArray body_;
    bool tooLarge_ = false;
};

} // namespace kvip
