/*
 * Fetches the update feed with one GET that starts in the constructor and then runs on Qt's
 * signals. Bytes gather in body_ as they arrive, and a size breach sets tooLarge_ and aborts the
 * reply. Success, network error, abort and deadline all end in the reply's finished signal, so
 * finish alone judges the result and reports it.
 */
#include "updates/FeedRequest.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace kvip {

namespace {

// Redirects may move the feed within the server, but never to plain HTTP.
constexpr int maximumRedirects = 3;

QNetworkRequest feedRequest(const UpdateServer& server, const QUrl& feed) {
    QNetworkRequest request(feed);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    request.setTransferTimeout(static_cast<int>(server.transferTimeout.count()));
    // An empty list keeps the default CAs. Otherwise the list replaces them for this request
    // alone; the configuration is a copy, so it has to be set back.
    if (!server.trustedCAs.isEmpty()) {
        auto tls = request.sslConfiguration();
        tls.setCaCertificates(server.trustedCAs);
        request.setSslConfiguration(tls);
    }
    return request;
}

} // namespace

FeedRequest::FeedRequest(const UpdateServer& server, const QUrl& feed, Completion completion,
                         QObject* parent)
    : QObject(parent), feed_(feed), completion_(std::move(completion)),
      manager_(new QNetworkAccessManager(this)) {
    reply_ = manager_->get(feedRequest(server, feed));
    // Without a limit Qt reads far past the cap before the first readyRead.
    reply_->setReadBufferSize(maximumBodySize + 1);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &FeedRequest::checkAnnouncedSize);
    connect(reply_, &QNetworkReply::readyRead, this, &FeedRequest::readBody);
    connect(reply_, &QNetworkReply::finished, this, &FeedRequest::finish);

    // The transfer time-out only notices silence; a server that trickles bytes needs a deadline.
    deadline_.setSingleShot(true);
    // Aborting makes the reply emit finished with an error, so a missed deadline also reports
    // through finish.
    connect(&deadline_, &QTimer::timeout, reply_, &QNetworkReply::abort);
    deadline_.start(server.deadline);
}

void FeedRequest::checkAnnouncedSize() {
    const auto length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maximumBodySize) {
        tooLarge_ = true;
        reply_->abort();
    }
}

void FeedRequest::readBody() {
    // Reads at most one byte past the cap: with 16000 bytes held, up to 385 more, giving 16385.
    // That extra byte tells an oversized body from one of exactly 16384, which is accepted.
    body_ += reply_->read(maximumBodySize + 1 - body_.size());
    if (body_.size() > maximumBodySize) {
        tooLarge_ = true;
        reply_->abort();
    }
}

// The redirect policy permits another HTTPS host, so the final URL's host is compared with the
// feed's here. An empty body counts as failure.
bool FeedRequest::accepted() const {
    const auto status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto landed = reply_->url();
    return reply_->error() == QNetworkReply::NoError && !tooLarge_ && status.isValid() &&
           status.toInt() == 200 && landed.scheme() == QLatin1String("https") &&
           landed.host() == feed_.host() && !body_.isEmpty();
}

void FeedRequest::finish() {
    deadline_.stop();
    if (reply_->isOpen()) { // an aborted reply is closed and keeps nothing worth reading
        readBody();
    }
    auto completion = std::move(completion_);
    std::optional<QByteArray> body;
    if (accepted()) {
        body = body_;
    }
    deleteLater();
    completion(std::move(body));
}

} // namespace kvip
