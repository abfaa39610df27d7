// The calendar on the world clock, switched on by the settings file in the data
// directory and pointed at a server on this machine: a recorded answer sets the
// calendar's time; a server that never answers, an error status or an answer that
// does not read fails after the allowed attempts with the log lines, the panel stays
// shut, and the game keeps running frames while it waits. The reading of answers on
// its own, and the web GET under it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "menus/DailyRewards.h"
#include "menus/DailyRewardsInterface.h"
#include "menus/WorldClockBuilder.h"
#include "platform/services/ConfigFiles.h"
#include "platform/services/WebGet.h"
#include "platform/time/DateTime.h"
#include "results/MenuSceneFixture.h"
#include "support/LogCapture.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// What the public service answered once, kept as it came.
const char* kRecorded =
    R"({"$id":"1","currentDateTime":"2026-12-22T19:53-05:00","utcOffset":"-05:00:00","isDayLightSavingsTime":false,)"
    R"("dayOfTheWeek":"Tuesday","timeZoneName":"Eastern Standard Time","currentFileTime":134106187800000000,)"
    R"("ordinalDate":"2026-356","serviceResponse":null})";
// Registered by ClockServer and appended by its url(), so the address written to the settings
// always matches the route that is served.
const char* kPath = "/api/json/est/now";
const std::string kPanel = "Daily Rewards/Reward Panel";

// A world-clock server on a free loopback port. Its answer is a status and a body, or
// none at all: the request is held until the server goes.
class ClockServer {
public:
    // The port is bound before the listening thread starts, so url() is complete once the
    // constructor returns. Waiting for is_running() matters as well: stop() on a server that is
    // not yet listening would have nothing to stop, and the destructor's join could then hang.
    ClockServer() {
        server_.set_tcp_nodelay(true);
        server_.Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the hang check, so a request that is held without an answer still
            // shows up in requests().
            ++requests_;
            if (hang_) {
                std::unique_lock lock(m_);
                // The predicate covers both orders: a handler that arrives after the release goes
                // straight through, and spurious wake-ups go back to waiting.
                cv_.wait(lock, [&] { return released_; });
                return;
            }
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A held handler occupies a server thread, so it has to be released before stop() and join()
    // can finish. The flag is set under the mutex so that a handler between checking it and
    // falling asleep cannot miss the wake-up, and notify_all frees every held request, since a
    // retried fetch can leave several.
    ~ClockServer() {
        {
            std::lock_guard lock(m_);
            released_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    // The status and body are plain fields read by the server's thread, so this has to be called
    // before the scene that sends the request is opened.
    void answer(int status, std::string body) {
        status_ = status;
        body_ = std::move(body);
    }
    // Lasts for the server's whole life and takes precedence over answer(); only the destructor
    // lets the held requests go.
    void hang() { hang_ = true; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + kPath; }
    int requests() const { return requests_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> hang_{false};
    int status_ = 200;
    std::string body_;
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
};

class WorldClockTest : public MenuSceneFixture {
protected:
    void SetUp() override {
        MenuSceneFixture::SetUp();
        WorldClockBuilder::reset();
        // The process id and the test's name keep the directories of tests running side by side
        // apart.
        dataDir = fs::temp_directory_path() /
                  ("bayline-clock-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dataDir);
        // A world-clock.json in the second directory takes the place of the shipped one in the
        // first; with none there, the shipped settings apply.
        ConfigFiles::setDirs(BAYLINE_SOURCE_DATA_DIR, dataDir.string());
        // The device says something else (months later, still close enough to believe the web):
        // only the web time can give the results below.
        ASSERT_TRUE(DateTime::fromFields(2027, 3, 4, 5, 6, 37, 0, 60, false, device));
        // The provider reads the device field at each call and holds a pointer to this fixture, so
        // TearDown has to take it away again.
        DateTime::setNowProvider([this] { return device; });
        logged.start();
    }
    // The world goes first, so that no calendar is left to ask for another fetch while the running
    // ones are cancelled. The clock provider, the directories and the builder's state are global
    // and would otherwise leak into the next test. The error_code form of remove_all keeps a
    // failed clean-up from throwing.
    void TearDown() override {
        world.reset();
        WebGet::cancelAll(5);
        logged.stop();
        DateTime::setNowProvider(nullptr);
        ConfigFiles::setDirs("", "");
        WorldClockBuilder::reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
        MenuSceneFixture::TearDown();
    }
    // A new run of the game: an empty store, a new world, nothing fetched yet.
    void freshRun() {
        // The old world is dropped before the store it reads is replaced. The settings file in
        // dataDir is not touched, so a case has to write or remove its own; the log is cleared
        // last, so that line counts cover one case only.
        world.reset();
        WebGet::cancelAll(5);
        WorldClockBuilder::reset();
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        world = std::make_unique<World>();
        ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
        world->scenes().addSceneSource(scenes::GamePlay, {{"objects", nlohmann::json::array()}});
        logged.clear();
    }
    void configure(const std::string& url, double timeout, bool on = true) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before a scene is opened. The URL is written without JSON escaping,
        // which is enough for the plain addresses of ClockServer.
        std::ofstream(dataDir / "world-clock.json") << "{\"useWorldClockApi\": " << (on ? "true" : "false")
                                                     << ", \"worldClockUrl\": \"" << url
                                                     << "\", \"timeoutSeconds\": " << timeout << "}";
    }
    // Runs frames, a little real time apart, until the fetch is over (or a generous
    // number of frames has gone by); returns the frames run while it was under way.
    int framesUntilFetched() {
        int whileFetching = 0;
        for (int i = 0; i < 6000; ++i) {
            frame();
            if (WorldClockBuilder::currentState != WorldClockBuilder::State::Initializing) break;
            ++whileFetching;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return whileFetching;
    }
    std::vector<std::string> linesStartingWith(const std::string& prefix) const { return logged.startingWith(prefix); }
    // Looked up anew at each call, since opening a scene or starting a fresh run replaces the
    // calendar. It must not be called before a scene with a calendar is open.
    DailyRewards& cal() { return *world->findObjectOfType<DailyRewards>(true); }

    fs::path dataDir;
    DateTime device;
    LogCapture logged;
};

TEST_F(WorldClockTest, RecordedAnswerSetsTheCalendarsTime) {
    ClockServer server;
    server.answer(200, kRecorded);
    configure(server.url(), 5);
    // The last claim, day 3, was 30 hours before the web time.
    DateTime web;
    ASSERT_TRUE(DateTime::fromFields(2026, 12, 22, 19, 53, 37, 0, -300, false, web)); // + the device's 37 s
    prefs::setInt("LastReward", 3);
    // 30 hours back from 2026-12-22 19:53:37 -05:00 is 2026-12-21 13:53:37 in the same offset:
    // more than a day, less than two, so the row goes on and day 4 is due.
    prefs::setString("LastRewardTime", (web - DateTimeSpan::fromHours(30)).toRoundTrip());

    open(scenes::VehicleSelection);
    // Taken before the first frame, so the bound below counts the frames spent waiting too; the +1
    // there leaves one frame of slack.
    const uint64_t startFrame = world->clock().frameCount;
    framesUntilFetched();
    ASSERT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::Initialized) << WorldClockBuilder::errorMessage;
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(WorldClockBuilder::instance.currentDateTime, "2026-12-22T19:53-05:00");
    EXPECT_EQ(WorldClockBuilder::instance.timeZoneName, "Eastern Standard Time");
    EXPECT_EQ(cal().worldClock.ordinalDate, "2026-356");
    EXPECT_EQ(linesStartingWith("World Clock Time: "),
              std::vector<std::string>{"World Clock Time: " + WorldClockBuilder::formatForLog(web.toLocal())});
    ASSERT_TRUE(cal().isInitialized);
    // The web time, moved on by the frames since (1/60 s each).
    const double ahead = (cal().now - web).totalSeconds();
    EXPECT_GE(ahead, 0.0);
    EXPECT_LE(ahead, double(world->clock().frameCount - startFrame + 1) / 60.0);
    EXPECT_EQ(WorldClockBuilder::worldClockDate, cal().now);

    EXPECT_EQ(cal().availableReward, 4);
    EXPECT_TRUE(shown(kPanel));
    // Claims day 4, whose prize is vehicle 6, as the ownership key shows.
    world->findObjectOfType<DailyRewardsInterface>(true)->OnTileClaim();
    EXPECT_EQ(prefs::getInt(keys::vehicleOwned(6)), 1);

    // The next visit of the hub takes the time fetched already.
    open(scenes::VehicleSelection);
    frame();
    EXPECT_TRUE(cal().isInitialized);
    EXPECT_EQ(server.requests(), 1);
    // Day 4 was claimed moments ago by the same clock, so nothing is due.
    EXPECT_EQ(cal().availableReward, 0);
}

// An answer that cannot be now is not believed: far from the device clock (a year by
// default, or the settings' "plausibleWithinDays"), or more than a day before the last
// claim. It fails like an answer that does not read, and nothing can be claimed.
TEST_F(WorldClockTest, ImplausibleAnswersAreErrors) {
    // The device stands at 2027-03-04 04:06 UTC. 10 January is some 52 days earlier: inside the
    // default year, outside a window of 30. Against the claim of 2 March 16:00 UTC, 1 March 10:00
    // -05:00 is 15:00 UTC, about 25 hours earlier and refused, while the same hour on 2 March is
    // only one hour earlier and passes.
    struct Case {
        const char* name;
        const char* time;
        const char* lastClaim; // stored claim, or nullptr
        const char* window;    // "plausibleWithinDays", or nullptr for the default
        bool believed;
    } cases[] = {
        {"year 2000", "2000-01-01T00:00-05:00", nullptr, nullptr, false},
        {"year 2100", "2100-06-01T12:00-05:00", nullptr, nullptr, false},
        {"year 9999", "9999-06-01T12:00-05:00", nullptr, nullptr, false},
        {"months from the device", "2027-01-10T10:00-05:00", nullptr, nullptr, true},
        {"outside a shorter window", "2027-01-10T10:00-05:00", nullptr, "30", false},
        {"a day and more before the last claim", "2027-03-01T10:00-05:00", "2027-03-02T16:00:00.0000000Z",
         nullptr, false},
        {"hours before the last claim", "2027-03-02T10:00-05:00", "2027-03-02T16:00:00.0000000Z", nullptr,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        ClockServer server;
        // Gives for example {"currentDateTime": "2000-01-01T00:00-05:00"}. The believed cases also
        // show that the time alone is enough and the other fields may be absent.
        server.answer(200, std::string(R"({"currentDateTime": ")") + c.time + "\"}");
        // Written here rather than through configure(), which has no plausibleWithinDays; the key
        // is left out altogether when the case wants the default.
        std::ofstream(dataDir / "world-clock.json")
            << "{\"useWorldClockApi\": true, \"worldClockUrl\": \"" << server.url()
            << "\", \"timeoutSeconds\": 5"
            << (c.window ? std::string(", \"plausibleWithinDays\": ") + c.window : std::string()) << "}";
        prefs::setInt(keys::TotalEarning, 70);
        if (c.lastClaim) {
            prefs::setInt("LastReward", 2);
            prefs::setString("LastRewardTime", c.lastClaim);
        }
        open(scenes::VehicleSelection);
        framesUntilFetched();
        if (c.believed) {
            EXPECT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::Initialized)
                << WorldClockBuilder::errorMessage;
            EXPECT_TRUE(cal().isInitialized);
            continue;
        }
        ASSERT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::FailedToInitialize);
        EXPECT_NE(WorldClockBuilder::errorMessage.find("not believed"), std::string::npos)
            << WorldClockBuilder::errorMessage;
        EXPECT_EQ(linesStartingWith("Error Loading World Clock:").size(), 1u);
        EXPECT_FALSE(cal().isInitialized);
        EXPECT_FALSE(shown(kPanel));
        // Called directly, past the shut panel, so the calendar itself has to turn the claim down.
        cal().ClaimPrize();
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 70) << "a claim needs a known time";
    }
}

TEST_F(WorldClockTest, FailedFetchesKeepThePanelShutAndTheGameRunning) {
    // A timeout or an error status may pass, so it is asked three times. An answer with status 200
    // that does not read is final after one request. "2026-02-30" has the right format and fails
    // only on its range, unlike "22/12/2026", which does not match the format.
    struct Case {
        const char* name;
        int status; // 0: never answers
        const char* body;
        int attempts;       // requests the server sees
        const char* reason; // part of the error text
    } cases[] = {
        {"never answers", 0, "", 3, "Timeout"},
        {"server error", 503, "busy", 3, "503"},
        {"not JSON", 200, "{\"currentDateTime\": ", 1, "not JSON"},
        {"not a record", 200, "[1, 2, 3]", 1, "not a JSON object"},
        {"wrong kind", 200, "{\"currentDateTime\": 20261222}", 1, "not a string"},
        {"no time", 200, "{\"utcOffset\": \"-05:00:00\"}", 1, "no currentDateTime"},
        {"other format", 200, "{\"currentDateTime\": \"22/12/2026 19:53\"}", 1, "does not read"},
        {"impossible date", 200, "{\"currentDateTime\": \"2026-02-30T19:53-05:00\"}", 1, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshRun();
        ClockServer server;
        if (c.status == 0) server.hang();
        else server.answer(c.status, c.body);
        // The short timeout keeps the case that never answers brief, as it has to run out on each
        // of its three attempts.
        configure(server.url(), 0.2);
        prefs::setInt(keys::TotalEarning, 70);

        open(scenes::VehicleSelection);
        const int whileFetching = framesUntilFetched();
        ASSERT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::FailedToInitialize);
        EXPECT_EQ(server.requests(), c.attempts);
        // The counter counts failed attempts, not extra requests: three requests leave it at 3,
        // and the third failure logs a "Retrying" line too. An unreadable answer does not touch
        // it.
        EXPECT_EQ(WorldClockBuilder::connectrionRetries, c.status == 200 ? 0 : 3);
        if (c.status == 0) {
            EXPECT_GT(whileFetching, 5) << "frames went on while the server held the request";
        }
        std::vector<std::string> retries;
        for (int i = 1; i <= WorldClockBuilder::connectrionRetries; ++i)
            retries.push_back("Error Loading World Clock. Retrying connection " + std::to_string(i));
        EXPECT_EQ(linesStartingWith("Error Loading World Clock. Retrying connection "), retries);
        // The colon tells the final error from the retry lines, which have a full stop in the same
        // place.
        const auto failed = linesStartingWith("Error Loading World Clock:");
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0], "Error Loading World Clock:" + WorldClockBuilder::errorMessage);
        EXPECT_NE(WorldClockBuilder::errorMessage.find(c.reason), std::string::npos) << WorldClockBuilder::errorMessage;
        EXPECT_TRUE(linesStartingWith("World Clock Time: ").empty());

        EXPECT_TRUE(cal().isErrorConnect);
        EXPECT_FALSE(cal().isInitialized);
        EXPECT_EQ(cal().errorMessage, WorldClockBuilder::errorMessage);
        // A few more frames, so that a panel opening late would be noticed.
        frame(3);
        EXPECT_FALSE(shown(kPanel));
        auto& face = *world->findObjectOfType<DailyRewardsInterface>(true);
        EXPECT_FALSE(face.ticking());
        face.OnOpenPanel();
        EXPECT_FALSE(shown(kPanel)) << "without the time the calendar cannot be opened";
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 70);

        // A failed fetch is not tried again in this run.
        open(scenes::VehicleSelection);
        frame(3);
        // The failed state outlives the scene: the new calendar takes over the error without
        // sending a request. Only WorldClockBuilder::reset(), as in freshRun(), clears it.
        EXPECT_EQ(server.requests(), c.attempts);
        EXPECT_TRUE(cal().isErrorConnect);
        EXPECT_FALSE(shown(kPanel));
    }
}

// Both turns share one server, so the single request counted at the end must come from the "on"
// turn. The year tells the clocks apart: 2026 from the recorded answer, 2027 from the device. They
// lie about 71 days apart, within the default window, so the answer is believed.
TEST_F(WorldClockTest, DeviceClockUnlessTheSettingsSwitchTheWorldClockOn) {
    ClockServer server;
    server.answer(200, kRecorded);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        freshRun();
        configure(server.url(), 5, on);
        open(scenes::VehicleSelection);
        framesUntilFetched();
        EXPECT_TRUE(cal().isInitialized);
        EXPECT_EQ(cal().useWorldClockApi, on);
        EXPECT_EQ(cal().now.year(), on ? 2026 : 2027);
    }
    EXPECT_EQ(server.requests(), 1);
    // The shipped settings keep the device clock.
    freshRun();
    // freshRun() leaves the file of the last turn in place, and it would still switch the world
    // clock on.
    std::filesystem::remove(dataDir / "world-clock.json");
    open(scenes::VehicleSelection);
    frame();
    EXPECT_FALSE(cal().useWorldClockApi);
    EXPECT_EQ(cal().now.year(), 2027);
    // A settings file that does not read leaves them too.
    freshRun();
    std::ofstream(dataDir / "world-clock.json") << "{\"useWorldClockApi\": tru";
    open(scenes::VehicleSelection);
    frame();
    EXPECT_FALSE(cal().useWorldClockApi);
    EXPECT_TRUE(cal().isInitialized);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(WorldClockTest, FetchDroppedHalfWayIsAskedForAgain) {
    ClockServer server;
    server.hang();
    // Far longer than the test runs, so the fetch can only end by being dropped, not by timing
    // out.
    configure(server.url(), 30);
    open(scenes::VehicleSelection);
    frame(3);
    ASSERT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::Initializing);
    // Leaving the hub while the request hangs: the next calendar must not wait for it.
    open(scenes::LevelSelection);
    frame();
    // Back at NotInitialized rather than Initializing or failed, so the next calendar starts a
    // fetch of its own.
    EXPECT_EQ(WorldClockBuilder::currentState, WorldClockBuilder::State::NotInitialized);
}

TEST(WorldClockAnswer, ReadsTheRecordAndAddsTheDeviceSeconds) {
    WorldClock record;
    DateTime t;
    std::string error;
    // The format has no seconds, so the 42 passed in fills them: 19:53 at -05:00 becomes 00:53:42
    // UTC on the next day.
    ASSERT_TRUE(WorldClockBuilder::parseAnswer(kRecorded, "yyyy-MM-dd'T'HH:mmzzz", 42, record, t, error)) << error;
    DateTime expected;
    ASSERT_TRUE(DateTime::fromFields(2026, 12, 23, 0, 53, 42, 0, 0, true, expected));
    EXPECT_EQ(t, expected);
    EXPECT_EQ(record.dayOfTheWeek, "Tuesday");
    EXPECT_EQ(record.utcOffset, "-05:00:00");
    // The number is beyond 2^53, where a double no longer holds every integer, but it is a
    // multiple of 16, the spacing of doubles at this size, and so is kept exactly.
    EXPECT_DOUBLE_EQ(record.currentFileTime, 134106187800000000.0);
    // A null is accepted here and reads as empty text, while a null currentDateTime below is an
    // error.
    EXPECT_TRUE(record.serviceResponse.empty());

    // A field of the wrong kind spoils the whole answer even when its time is good. Seconds in the
    // time do not fit the format, and the last entry is valid as written but becomes 10000-01-01
    // 13:59 in UTC, past the last year that can be held.
    const char* bad[] = {"", "null", "\"text\"", "{", "{\"currentDateTime\": null}",
                         "{\"currentDateTime\": \"2026-12-22T19:53-05:00\", \"currentFileTime\": \"x\"}",
                         "{\"currentDateTime\": \"2026-12-22T19:53-05:00\", \"timeZoneName\": 5}",
                         "{\"currentDateTime\": \"2026-12-22T19:53:00-05:00\"}",
                         "{\"currentDateTime\": \"\\u0000\"}", "{\"currentDateTime\": \"9999-12-31T23:59-14:00\"}"};
    for (const char* text : bad) {
        WorldClock r;
        // A marker that would be overwritten if fields were stored before the whole answer had
        // been checked.
        r.timeZoneName = "kept";
        std::string why;
        EXPECT_FALSE(WorldClockBuilder::parseAnswer(text, "yyyy-MM-dd'T'HH:mmzzz", 0, r, t, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        EXPECT_EQ(r.timeZoneName, "kept") << "a failed read leaves the record alone";
    }
}

TEST(WebGet, AnswersErrorsAndRefusals) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        // Ten bytes over the limit; the caller gets an error and an empty body, not a cut-off one.
        res.set_content(std::string(WebGet::kMaxBody + 10, 'x'), "text/plain");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // The checks from here on are EXPECTs: an ASSERT would return with this thread still joinable,
    // and destroying it would end the whole test program.
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto fetch = [](const std::string& url) {
        auto r = WebGet::get(url, 5);
        // Polls for at least 5 seconds, as the request runs in the background and get() returns at
        // once.
        for (int i = 0; i < 5000 && !r->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(r->done()) << url;
        return r->response();
    };
    WebResponse ok = fetch(base + "/ok");
    EXPECT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "hello");
    WebResponse missing = fetch(base + "/missing");
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.error.find("404"), std::string::npos);
    WebResponse big = fetch(base + "/big");
    EXPECT_FALSE(big.ok());
    EXPECT_TRUE(big.body.empty());
    WebResponse moved = fetch(base + "/moved");
    EXPECT_FALSE(moved.ok()) << "redirects are not followed";
    EXPECT_EQ(moved.status, 302);
    // No polling here: these addresses are refused inside get(), before any request starts, so
    // done() already holds on return.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "http://", "", "http://a b/"}) {
        auto r = WebGet::get(url, 5);
        EXPECT_TRUE(r->done()) << url << " is refused at once";
        EXPECT_FALSE(r->response().ok()) << url;
    }
    // listen_after_bind() blocks its thread until stop(), so stopping has to come before the join.
    server.stop();
    t.join();
    WebGet::cancelAll(5);
    EXPECT_EQ(WebGet::inFlight(), 0);
}

} // namespace
} // namespace bl::test
