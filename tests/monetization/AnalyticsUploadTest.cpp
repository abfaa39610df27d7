// Sending the analytics outbox to a collector: batches, progress kept in the side
// file, retries after failures, and a real HTTP round trip with libcurl.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "LocalCollector.h"
#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "support/Process.h"

namespace bl {
namespace {

using test::makeTempDir;
using test::readFile;
using test::writeFile;
using test::LocalCollector;

// The collector as the uploader's worker sees it; answers are scripted.
struct FakeCollector {
    std::mutex m;
    std::vector<nlohmann::json> bodies;
    std::vector<bool> answers; // next answers; true once they run out
    AnalyticsUploader::Post post() {
        return [this](const std::string&, const std::string& body, std::string& error) {
            std::lock_guard lock(m);
            bodies.push_back(nlohmann::json::parse(body));
            bool ok = answers.empty() ? true : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            if (!ok) error = "refused";
            return ok;
        };
    }
    std::vector<std::vector<int64_t>> seqs() {
        std::lock_guard lock(m);
        std::vector<std::vector<int64_t>> out;
        for (auto& b : bodies) {
            out.emplace_back();
            for (auto& e : b["events"]) out.back().push_back(e["seq"].get<int64_t>());
        }
        return out;
    }
};

std::vector<int64_t> range(int64_t from, int64_t to) {
    std::vector<int64_t> v;
    for (int64_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

class AnalyticsUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setStderr(false);
        log::setSink(
            [](log::Level l, std::string_view s, void* self) {
                if (l >= log::Level::Warn) static_cast<AnalyticsUploadTest*>(self)->warnings.emplace_back(s);
            },
            this);
        dir = makeTempDir("upload");
        outboxPath = dir + "/analytics.jsonl";
        outbox = std::make_unique<JsonlAnalytics>(outboxPath);
    }
    void TearDown() override {
        log::setSink(nullptr, nullptr);
        log::setStderr(true);
    }
    void report(int n) {
        for (int i = 0; i < n; ++i) outbox->design("e", float(i));
    }
    UploadSettings settings(int batch = 100) {
        UploadSettings s;
        s.url = "http://collector.invalid/events";
        s.batchSize = batch;
        s.intervalSeconds = 60;
        s.retrySeconds = 30;
        s.maxRetrySeconds = 100;
        return s;
    }
    // Polls at `now` until nothing is under way and nothing is due yet.
    static void runUntilIdle(AnalyticsUploader& u, double now) {
        for (int i = 0; i < 20000; ++i) {
            u.poll(now);
            if (!u.inFlight() && now + 1e-9 < u.nextAttempt()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the uploader never came to rest";
    }

    std::vector<std::string> warnings;
    std::string dir, outboxPath;
    std::unique_ptr<JsonlAnalytics> outbox;
};

TEST_F(AnalyticsUploadTest, SendsTheOutboxInBatchesAndRecordsWhatWasSent) {
    report(250);
    FakeCollector collector;
    AnalyticsUploader u(outboxPath, settings(100), collector.post());
    ASSERT_TRUE(u.enabled());
    runUntilIdle(u, 0);
    auto sent = collector.seqs();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], range(1, 100));
    EXPECT_EQ(sent[1], range(101, 200));
    EXPECT_EQ(sent[2], range(201, 250));
    EXPECT_EQ(u.uploadedSeq(), 250);
    EXPECT_EQ(nlohmann::json::parse(readFile(u.sidePath()))["seq"], 250);
    // Each event travels as its outbox line.
    EXPECT_EQ(collector.bodies[0]["events"][0]["event"], "e");
    EXPECT_TRUE(collector.bodies[0]["events"][0].contains("time"));

    report(5);
    runUntilIdle(u, 30); // the interval has not passed
    EXPECT_EQ(collector.seqs().size(), 3u);
    runUntilIdle(u, 61);
    ASSERT_EQ(collector.seqs().size(), 4u);
    EXPECT_EQ(collector.seqs()[3], range(251, 255));
}

TEST_F(AnalyticsUploadTest, FailedBatchIsSentAgainLaterAndNothingIsLost) {
    report(10);
    FakeCollector collector;
    collector.answers = {false, false, false, false};
    AnalyticsUploader u(outboxPath, settings(), collector.post());
    double now = 0;
    std::vector<double> waits;
    for (int attempt = 0; attempt < 4; ++attempt) {
        runUntilIdle(u, now);
        waits.push_back(u.nextAttempt() - now);
        EXPECT_EQ(u.uploadedSeq(), 0);
        now = u.nextAttempt();
    }
    EXPECT_THAT(waits, ::testing::ElementsAre(30, 60, 100, 100)); // doubling, up to the longest wait
    EXPECT_FALSE(std::filesystem::exists(u.sidePath()));
    // One line for the run of failures, not one per attempt.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("upload failed") != std::string::npos; }),
              1);
    runUntilIdle(u, now);
    EXPECT_EQ(u.uploadedSeq(), 10);
    for (const auto& s : collector.seqs()) EXPECT_EQ(s, range(1, 10));
    EXPECT_EQ(collector.seqs().size(), 5u);
}

TEST_F(AnalyticsUploadTest, RestartGoesOnFromTheSideFile) {
    report(10);
    FakeCollector collector;
    {
        AnalyticsUploader u(outboxPath, settings(), collector.post());
        runUntilIdle(u, 0);
    }
    report(3);
    AnalyticsUploader again(outboxPath, settings(), collector.post());
    EXPECT_EQ(again.uploadedSeq(), 10);
    runUntilIdle(again, 0);
    auto sent = collector.seqs();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], range(11, 13));
}

// A side file that cannot be read, or one that is behind (a kill after the answer,
// before the record), sends events again: at least once, never lost.
TEST_F(AnalyticsUploadTest, DamagedOrStaleSideFileSendsAgainRatherThanLose) {
    report(6);
    struct Case {
        const char* name;
        std::string side;
        std::vector<int64_t> want;
    };
    const Case cases[] = {
        {"unreadable", "{\"seq\": ", range(1, 6)},
        {"negative", "{\"seq\": -4, \"offset\": 0}", range(1, 6)},
        {"behind", "{\"seq\": 4, \"offset\": 0}", range(5, 6)},
        {"an offset past the end (a shorter outbox)", "{\"seq\": 2, \"offset\": 999999}", range(3, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(outboxPath + ".uploaded", c.side);
        FakeCollector collector;
        AnalyticsUploader u(outboxPath, settings(), collector.post());
        runUntilIdle(u, 0);
        auto sent = collector.seqs();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.want);
        EXPECT_EQ(u.uploadedSeq(), 6);
    }
}

TEST_F(AnalyticsUploadTest, OffWithoutAnHttpAddress) {
    report(3);
    for (std::string url : {std::string(), std::string("file:///etc/passwd"), std::string("ftp://x/secret-token"),
                            std::string("http://host/ space")}) {
        SCOPED_TRACE(url);
        warnings.clear();
        FakeCollector collector;
        UploadSettings s = settings();
        s.url = url;
        AnalyticsUploader u(outboxPath, s, collector.post());
        EXPECT_FALSE(u.enabled());
        u.poll(0);
        EXPECT_TRUE(collector.seqs().empty());
        EXPECT_EQ(warnings.size(), url.empty() ? 0u : 1u);
        for (const auto& w : warnings) EXPECT_EQ(w.find(url), std::string::npos) << "the address was logged";
    }
}

// libcurl against a collector on this machine: a refusal, then an acceptance.
TEST_F(AnalyticsUploadTest, PostsToACollectorOverHttp) {
    LocalCollector collector({503});
    report(4);
    UploadSettings s = settings();
    s.url = "http://127.0.0.1:" + std::to_string(collector.port()) + "/events";
    s.timeoutSeconds = 5;
    AnalyticsUploader u(outboxPath, s);
    runUntilIdle(u, 0);
    EXPECT_EQ(u.uploadedSeq(), 0);
    EXPECT_EQ(u.failuresInARow(), 1);
    EXPECT_THAT(warnings, ::testing::Contains(::testing::HasSubstr("503")));
    runUntilIdle(u, u.nextAttempt());
    EXPECT_EQ(u.uploadedSeq(), 4);
    auto got = collector.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, "application/json");
    auto body = nlohmann::json::parse(got[0].second);
    ASSERT_EQ(body["events"].size(), 4u);
    EXPECT_EQ(body["events"][3]["seq"], 4);
}

// Quitting the game while a collector keeps it waiting stops the request instead of
// sitting out its timeout (far longer than a test may run); the batch stays unsent.
TEST_F(AnalyticsUploadTest, QuittingStopsARequestUnderWay) {
    LocalCollector collector({0});
    report(2);
    UploadSettings s = settings();
    s.url = "http://127.0.0.1:" + std::to_string(collector.port()) + "/events";
    s.timeoutSeconds = 300;
    {
        AnalyticsUploader u(outboxPath, s);
        u.poll(0);
        ASSERT_TRUE(u.inFlight());
        for (int i = 0; i < 5000 && collector.requests() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(collector.requests(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(outboxPath + ".uploaded"));
}

// At the end of a run the batch under way may finish and what is left is sent.
TEST_F(AnalyticsUploadTest, QuittingSendsWhatIsLeft) {
    report(3);
    FakeCollector collector;
    {
        AnalyticsUploader u(outboxPath, settings(2), collector.post());
        u.poll(0);
        ASSERT_TRUE(u.inFlight());
        report(1);
    }
    EXPECT_THAT(collector.seqs(), ::testing::ElementsAre(range(1, 2), range(3, 4)));
    EXPECT_EQ(nlohmann::json::parse(readFile(outboxPath + ".uploaded"))["seq"], 4);
}

TEST_F(AnalyticsUploadTest, UnreachableCollectorIsAFailureNotAHang) {
    report(1);
    UploadSettings s = settings();
    s.url = "http://127.0.0.1:9/events"; // the discard port: nothing listens
    s.timeoutSeconds = 2;
    AnalyticsUploader u(outboxPath, s);
    runUntilIdle(u, 0);
    EXPECT_EQ(u.failuresInARow(), 1);
    EXPECT_EQ(u.uploadedSeq(), 0);
}

} // namespace
} // namespace bl
