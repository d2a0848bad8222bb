/*
 * Runs the real UpdateController against a local HTTPS FeedServer and judges each check by the
 * alert it ends in. The fixture starts a server, points a controller at its port and records state
 * changes and alerts in vectors, while a test sets the server's respond callback to shape the
 * answer. checkOnce() starts a check and serves the event loop, on which client and server both
 * run, until an alert is recorded. Tests that check more than once clear the recorded alerts in
 * between.
 */
#include "FeedServer.hpp"
#include "kvip/fakes/FakePlatform.hpp"
#include "kvip/testsupport/QtPrinters.hpp"
#include "kvip/testsupport/Wait.hpp"
#include "updates/UpdateController.hpp"

#include <QNetworkReply>
#include <QSslSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using kvip::testing::waitUntil;

namespace kvip {
namespace {

using testing::FeedServer;
using testing::ReceivedRequest;
using testing::ServerIdentity;
using testing::TestCertificates;
using namespace std::chrono_literals;

// Encodes through the program's own AppRelease, so a test can vary one field and leave the rest of
// the feed valid.
QByteArray feed(const std::string& version, std::int64_t build, std::int64_t minimumMacOS = 13,
                const std::string& notes = "Hurtigere kvip.") {
    return QByteArray::fromStdString(AppRelease{version, build, minimumMacOS, notes}.encode());
}

// Spaces after a JSON document are still valid JSON, so the padded feed differs from the plain one
// in size alone. The size must not be below that of the feed itself.
QByteArray padded(QByteArray json, qsizetype size) {
    json.append(size - json.size(), ' ');
    return json;
}

enum class Outcome { release, upToDate, failure };

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override { useServer(TestCertificates::shared().localhost); }

    void useServer(const ServerIdentity& identity) {
        // The old controller goes before the server it talks to, and the new one comes last
        // because it needs the new server's port.
        controller.reset();
        server = std::make_unique<FeedServer>(identity);
        makeController(10000ms, 15000ms);
    }
    // Replaces the controller but keeps the server, so a test can shorten the time limits without
    // losing its respond callback. The first limit is for a stalled transfer, the second for the
    // check as a whole.
    void makeController(std::chrono::milliseconds transferTimeout,
                        std::chrono::milliseconds deadline) {
        UpdateServer where{QStringLiteral("localhost"),
                           server->port(),
                           {TestCertificates::shared().trustedCA},
                           transferTimeout,
                           deadline};
        controller = std::make_unique<UpdateController>(platform.workspace, where);
        controller->onCheckingChanged = [this](bool checking) {
            changes.push_back(checking);
            // Asks the controller from within the callback, to show that checking() already agrees
            // with the value being reported.
            checkingWhenChanged.push_back(controller->checking());
        };
        controller->presentAlert = [this](const UpdateAlert& alert) {
            alerts.push_back(alert);
            checkingDuringAlert = controller->checking();
            // The returned index stands in for the user's click on the alert's buttons.
            return pressed;
        };
    }
    void serveFeed(const QByteArray& body) {
        server->respond = [body](QSslSocket* socket, const ReceivedRequest&) {
            FeedServer::reply(socket, 200, body);
        };
    }
    // Runs one check to its alert.
    UpdateAlert checkOnce() {
        controller->check();
        // An alert left over from an earlier check would end this wait at once and be returned as
        // the new result, so callers clear the list before checking again.
        EXPECT_TRUE(waitUntil([&] { return !alerts.empty(); }, 30000));
        return alerts.empty() ? UpdateAlert{} : alerts.back();
    }
    // Tells outcomes apart by the alert's title. Whatever is neither of the two fixed titles
    // counts as a release, even the empty alert after a wait that ran out; checkOnce() has
    // recorded a test failure by then.
    Outcome outcomeOf(const UpdateAlert& alert) const {
        if (alert.text == QStringLiteral("Kunne ikke søge efter opdateringer")) {
            return Outcome::failure;
        }
        if (alert.text == QStringLiteral("Kvip AI er opdateret")) {
            return Outcome::upToDate;
        }
        return Outcome::release;
    }
    std::string installed() const { return UpdateController::version().toStdString(); }

    // Declared before the controller and so destroyed after it, because the controller is built on
    // this platform's workspace.
    fakes::FakePlatform platform;
    std::unique_ptr<FeedServer> server;
    std::unique_ptr<UpdateController> controller;
    std::vector<UpdateAlert> alerts;
    std::vector<bool> changes;
    std::vector<bool> checkingWhenChanged;
    // Starts as true, so that the test expecting false passes only if an alert really set it.
    bool checkingDuringAlert = true;
    // Index 1 is "Senere" in a release alert; index 0 opens the download page.
    int pressed = 1;
};

TEST_F(UpdateCheckTest, ANewerReleaseIsAnnouncedWithItsNotes) {
    serveFeed(feed("99.0.0", 1, 13, "Nyt: farver.\nRettet: glød."));
    const auto alert = checkOnce();
    EXPECT_EQ(alert.text, QStringLiteral("Kvip AI 99.0.0 er klar"));
    EXPECT_EQ(alert.informativeText,
              "Du har version " + UpdateController::version() +
                  ".\n\nNyt: farver.\nRettet: glød.\n\nHent den nye version fra localhost. "
                  "Afslut Kvip AI, og installér den nye version. Dine indstillinger bevares.");
    EXPECT_EQ(alert.buttons, (QStringList{"Åbn downloadsiden", "Senere"}));
    // An assertion rather than an expectation, since first() on an empty list is not allowed.
    ASSERT_EQ(server->requests.size(), 1);
    EXPECT_EQ(server->requests.first().path, "/updates.json");
    EXPECT_TRUE(platform.workspace.openedURLs.empty()); // "Senere" does nothing more
}

TEST_F(UpdateCheckTest, TheDownloadButtonOpensTheDownloadPage) {
    serveFeed(feed("99.0.0", 1));
    pressed = 0;
    checkOnce();
    // The server listens on a port picked by the system, so the page's address must carry that
    // port.
    EXPECT_EQ(platform.workspace.openedURLs,
              std::vector<std::string>{"https://localhost:" + std::to_string(server->port()) +
                                       "/#download"});
}

TEST_F(UpdateCheckTest, TheAnswerFollowsTheVersionAndBuildRules) {
    // The version is compared first and the build only breaks a tie: the installed version with
    // build + 1 is a release, while 0.0.1 stays old even with build 1000000. A version of two
    // parts such as 99.0 and a minimum system of 12 make the whole feed invalid, which is a
    // failure and not "up to date".
    const struct {
        const char* name;
        QByteArray body;
        Outcome expected;
    } cases[] = {
        {"newer version", feed("99.0.0", 1), Outcome::release},
        {"same version, larger build", feed(installed(), controller->build() + 1),
         Outcome::release},
        {"same version and build", feed(installed(), controller->build()), Outcome::upToDate},
        {"older version, larger build", feed("0.0.1", 1000000), Outcome::upToDate},
        // The feed's minimum system binds no Linux system.
        {"newer, with any minimum system", feed("99.0.0", 1, 99), Outcome::release},
        {"status 200 with malformed JSON", "{\"version\": \"99.0.0\",", Outcome::failure},
        {"a key missing", R"({"version":"99.0.0","build":1,"notes":""})", Outcome::failure},
        {"invalid version", feed("99.0", 1), Outcome::failure},
        {"invalid minimum system", feed("99.0.0", 1, 12), Outcome::failure},
        {"empty body", "", Outcome::failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        serveFeed(c.body);
        EXPECT_EQ(outcomeOf(checkOnce()), c.expected);
    }
}

TEST_F(UpdateCheckTest, AlertsForUpToDateAndFailureSayWhatHappened) {
    serveFeed(feed(installed(), controller->build()));
    auto alert = checkOnce();
    EXPECT_EQ(alert, (UpdateAlert{"Kvip AI er opdateret",
                                  "Du har den nyeste version: " + UpdateController::version() + ".",
                                  {"OK"}}));

    // The body is a valid feed for a newer version, so the status 404 alone has to make the check
    // fail.
    server->respond = [](QSslSocket* socket, const ReceivedRequest&) {
        FeedServer::reply(socket, 404, feed("99.0.0", 1));
    };
    alerts.clear();
    alert = checkOnce();
    EXPECT_EQ(alert, (UpdateAlert{"Kunne ikke søge efter opdateringer",
                                  "localhost kunne ikke nås eller svarede ikke med gyldige "
                                  "versionsoplysninger. Prøv igen senere.",
                                  {"OK"}}));
    EXPECT_TRUE(platform.workspace.openedURLs.empty());
}

TEST_F(UpdateCheckTest, TheBodyIsCappedAt16384Bytes) {
    // The limit itself still passes and one byte more fails. Both sizes are tried without a
    // Content-Length too, where the client can't know the size beforehand and has to count what it
    // receives.
    const struct {
        qsizetype size;
        bool withLength;
        Outcome expected;
    } cases[] = {
        {16384, true, Outcome::release},
        {16385, true, Outcome::failure},
        {16384, false, Outcome::release},
        {16385, false, Outcome::failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.size << (c.withLength ? " announced" : " unannounced"));
        alerts.clear();
        const auto body = padded(feed("99.0.0", 1), c.size);
        server->respond = [body, c](QSslSocket* socket, const ReceivedRequest&) {
            FeedServer::reply(socket, 200, body, c.withLength);
        };
        EXPECT_EQ(outcomeOf(checkOnce()), c.expected);
    }
}

TEST_F(UpdateCheckTest, AnEndlessBodyIsCutOff) {
    // The flood has no length and no end, so the check can't finish by reading the body to its
    // close.
    server->respond = [](QSslSocket* socket, const ReceivedRequest&) { FeedServer::flood(socket); };
    EXPECT_EQ(outcomeOf(checkOnce()), Outcome::failure);
    // The client hangs up instead of reading on.
    EXPECT_TRUE(waitUntil([&] { return server->closedConnections == 1; }, 30000));
}

TEST_F(UpdateCheckTest, RedirectsAreFollowedOnlyWithinTheUpdateHostOverHttps) {
    const auto port = QByteArray::number(server->port());
    const QByteArray body = feed("99.0.0", 1);
    const struct {
        const char* name;
        QByteArray location;
        Outcome expected;
        int requests;
    } cases[] = {
        {"same host", "https://localhost:" + port + "/moved.json", Outcome::release, 2},
        {"another host", "https://127.0.0.1:" + port + "/moved.json", Outcome::failure, 2},
        {"plain http", "http://localhost:" + port + "/moved.json", Outcome::failure, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        server->requests.clear();
        // The callback keeps its own copy, as it stays installed on the server after this round of
        // the loop.
        const auto location = c.location;
        server->respond = [location, body](QSslSocket* socket, const ReceivedRequest& request) {
            if (request.path == "/updates.json") {
                FeedServer::redirect(socket, location);
            } else {
                FeedServer::reply(socket, 200, body);
            }
        };
        EXPECT_EQ(outcomeOf(checkOnce()), c.expected);
        EXPECT_EQ(server->requests.size(), c.requests);
    }
}

TEST_F(UpdateCheckTest, CookiesAreNeitherKeptNorSent) {
    const QByteArray body = feed("99.0.0", 1);
    // The redirect sets one cookie and the final answer another. The first could come back within
    // the same check, the second only in the next, so two checks with the same controller cover
    // both cases.
    server->respond = [body](QSslSocket* socket, const ReceivedRequest& request) {
        if (request.path == "/updates.json") {
            FeedServer::redirect(socket, "/moved.json", "Set-Cookie: visitor=1; Path=/\r\n");
        } else {
            FeedServer::reply(socket, 200, body, true, "Set-Cookie: seen=1; Path=/\r\n");
        }
    };
    checkOnce();
    alerts.clear();
    checkOnce();
    // Two checks of two requests each: /updates.json and then /moved.json.
    ASSERT_EQ(server->requests.size(), 4);
    for (const auto& request : server->requests) {
        // The leading line break ties the match to the start of a header line, and lower case
        // makes it independent of how the client spells the name.
        EXPECT_FALSE(request.head.toLower().contains("\r\ncookie:")) << request.head.toStdString();
    }
}

TEST_F(UpdateCheckTest, OnlyACertificateForTheHostFromATrustedAuthorityIsAccepted) {
    const auto& certificates = TestCertificates::shared();
    // Each of the refused identities departs from the accepted one in a single respect: its names,
    // its dates or its signer.
    const struct {
        const char* name;
        const ServerIdentity& identity;
        Outcome expected;
    } cases[] = {
        {"trusted, for localhost", certificates.localhost, Outcome::release},
        {"for another name", certificates.otherName, Outcome::failure},
        {"expired", certificates.expired, Outcome::failure},
        {"from an untrusted authority", certificates.untrusted, Outcome::failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        // A certificate belongs to a server for its whole life, so each case needs a new server
        // and a controller for its port. The callback goes with the old server, hence serveFeed()
        // afterwards.
        useServer(c.identity);
        serveFeed(feed("99.0.0", 1));
        EXPECT_EQ(outcomeOf(checkOnce()), c.expected);
        if (c.expected == Outcome::failure) {
            EXPECT_TRUE(server->requests.isEmpty()); // nothing is sent over a refused channel
        }
    }
}

TEST_F(UpdateCheckTest, AStalledServerFailsAfterTheTransferTimeout) {
    // With 300 ms against a deadline of 15000 ms, the transfer timeout is the first to run out.
    makeController(300ms, 15000ms);
    server->respond = [](QSslSocket*, const ReceivedRequest&) {};
    EXPECT_EQ(outcomeOf(checkOnce()), Outcome::failure);
}

TEST_F(UpdateCheckTest, ATricklingServerFailsAtTheDeadline) {
    // Bytes arrive well within the transfer timeout, so only the deadline can end the check.
    makeController(1000ms, 1500ms);
    // One byte every 50 ms makes about 30 bytes in 1500 ms, so the size cap of 16384 is never
    // near.
    server->respond = [](QSslSocket* socket, const ReceivedRequest&) {
        FeedServer::trickle(socket, 50);
    };
    EXPECT_EQ(outcomeOf(checkOnce()), Outcome::failure);
}

TEST_F(UpdateCheckTest, CheckingIsReportedTrueThenFalseBeforeTheAlert) {
    serveFeed(feed("99.0.0", 1));
    controller->check();
    // No events have been served since check(), so the state and the first report must change
    // within the call itself.
    EXPECT_TRUE(controller->checking());
    EXPECT_EQ(changes, std::vector<bool>{true});
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }, 30000));
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(checkingWhenChanged, (std::vector<bool>{true, false}));
    EXPECT_FALSE(checkingDuringAlert);
    EXPECT_FALSE(controller->checking());
}

TEST_F(UpdateCheckTest, ASecondCheckWhileOneRunsStartsNoRequest) {
    serveFeed(feed("99.0.0", 1));
    controller->check();
    controller->check();
    // Replies are children of the controller. They are counted before any event is served, so none
    // can have finished and gone yet.
    EXPECT_EQ(controller->findChildren<QNetworkReply*>().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }, 30000));
    EXPECT_EQ(server->requests.size(), 1);
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(UpdateCheckTest, AControllerGoneMidCheckShowsNothingAndHangsUp) {
    server->respond = [](QSslSocket*, const ReceivedRequest&) {};
    controller->check();
    // Waiting for the request puts the controller's end in the middle of a transfer, with the
    // server holding back its answer.
    ASSERT_TRUE(waitUntil([&] { return server->requests.size() == 1; }, 30000));
    controller.reset();
    // The wait for the hang-up also serves the event loop, which gives a stray alert the chance to
    // show itself.
    EXPECT_TRUE(waitUntil([&] { return server->closedConnections == 1; }, 30000));
    EXPECT_TRUE(alerts.empty());
    // The closing "false" is not reported when the controller is destroyed during a check.
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST(UpdateURLs, FeedAndDownloadPageLiveOnTheUpdateHost) {
    fakes::FakePlatform platform;
    UpdateServer where;
    where.host = QStringLiteral("example.org");
    // No port is set here, and the expected addresses carry none, unlike those of the local
    // server.
    UpdateController controller(platform.workspace, where);
    EXPECT_EQ(controller.feedURL().toString(), QStringLiteral("https://example.org/updates.json"));
    EXPECT_EQ(controller.downloadPage().toString(),
              QStringLiteral("https://example.org/#download"));
    EXPECT_EQ(controller.host(), QStringLiteral("example.org"));
}

} // namespace
} // namespace kvip
