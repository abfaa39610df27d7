#pragma once
// Gameplay analytics: level starts and results, design events, currency earned and spent.
// The game reports through bl::analytics::get(); what happens to the events depends on what the app
// installed: nothing (NullAnalytics), a list for tests (RecordingAnalytics), or an append-only outbox
// file, analytics.jsonl, one JSON object per line (JsonlAnalytics), that AnalyticsUploader drains.
//
// An outbox line, in this field order:
//   progression  {"type":"progression","status":"start","progression":["Selected_Mission3"],"score":12,...}
//   design       {"type":"design","event":"GamePaused","value":0.5,...}
//   resource     {"type":"resource","flow":"sink","currency":"Coins","amount":40,"itemType":"shop","itemId":"",...}
// each followed by "seq" (1, 2, 3 ... for the life of the file) and "time" (UTC, ISO 8601 with
// milliseconds). "score" and "value" appear only when given.
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bl {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };

// The spellings written to the outbox: "start", "complete", "fail"; "source", "sink".
const char* toString(ProgressionStatus s);
const char* toString(ResourceFlow f);

class Analytics {
public:
    virtual ~Analytics();
    // p1..p3 name the progression from broad to narrow (e.g. city, route, stop).
    virtual void progression(ProgressionStatus status, std::string_view p1, std::string_view p2 = {},
                             std::string_view p3 = {}, std::optional<int> score = {}) = 0;
    virtual void design(std::string_view eventId, std::optional<float> value = {}) = 0;
    virtual void resource(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                          std::string_view itemId) = 0;
};

// One reported event, with the fields of its type filled in.
struct AnalyticsEvent {
    enum class Type { Progression, Design, Resource };
    Type type = Type::Design;

    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression01, progression02, progression03;
    std::optional<int> score;

    std::string eventId;
    std::optional<float> value;

    ResourceFlow flow = ResourceFlow::Source;
    std::string currency;
    float amount = 0;
    std::string itemType, itemId;

    static AnalyticsEvent makeProgression(ProgressionStatus status, std::string_view p1, std::string_view p2,
                                          std::string_view p3, std::optional<int> score);
    static AnalyticsEvent makeDesign(std::string_view eventId, std::optional<float> value);
    static AnalyticsEvent makeResource(ResourceFlow flow, std::string_view currency, float amount,
                                       std::string_view itemType, std::string_view itemId);
};

// The outbox line for an event, without its "seq" and "time": "type" first, then the event's own
// fields. The progression names are an array of the non-empty ones; absent score/value are left out.
nlohmann::ordered_json toJson(const AnalyticsEvent& e);
// The "time" of an event reported now.
std::string utcTimestamp();

class NullAnalytics final : public Analytics {
public:
    void progression(ProgressionStatus, std::string_view, std::string_view, std::string_view,
                     std::optional<int>) override {}
    void design(std::string_view, std::optional<float>) override {}
    void resource(ResourceFlow, std::string_view, float, std::string_view, std::string_view) override {}
};

class RecordingAnalytics final : public Analytics {
public:
    void progression(ProgressionStatus status, std::string_view p1, std::string_view p2 = {},
                     std::string_view p3 = {}, std::optional<int> score = {}) override;
    void design(std::string_view eventId, std::optional<float> value = {}) override;
    void resource(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                  std::string_view itemId) override;

    std::vector<AnalyticsEvent> events() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<AnalyticsEvent> events_;
};

class JsonlAnalytics final : public Analytics {
public:
    // Opens (creates) the outbox at `path` for appending. A partial last line left by some earlier
    // failure is cut off, and numbering continues after the last "seq" found in the file.
    // If the file cannot be opened, events are dropped and that is logged once.
    explicit JsonlAnalytics(std::string path);
    ~JsonlAnalytics() override;
    JsonlAnalytics(const JsonlAnalytics&) = delete;
    JsonlAnalytics& operator=(const JsonlAnalytics&) = delete;

    void progression(ProgressionStatus status, std::string_view p1, std::string_view p2 = {},
                     std::string_view p3 = {}, std::optional<int> score = {}) override;
    void design(std::string_view eventId, std::optional<float> value = {}) override;
    void resource(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                  std::string_view itemId) override;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // The "seq" the next event will carry.
    int64_t nextSeq() const;

private:
    void append(const AnalyticsEvent& e);
    void cutPartialLastLine();
    void findLastSeq();
    void noteFailure(const char* what, int err);

    std::string path_;
    int fd_ = -1;
    mutable std::mutex mutex_;
    int64_t nextSeq_ = 1;
    bool failing_ = false;
};

// Sends the outbox to a collector in batches: a POST of {"events": [line, ...]} to an http(s) URL,
// made with libcurl on a worker thread. poll() runs on the game thread: it takes the worker's answer,
// records what was sent, and starts the next batch when one is due, so the game never waits for the
// network. A batch that fails (no connection, timeout, a status other than 2xx) is sent again later,
// after a wait that doubles with each failure in a row.
//
// Nothing is lost when the game is killed: the outbox itself is the record, and the side file
// "<outbox>.uploaded" ({"seq": last uploaded seq, "offset": bytes of the outbox uploaded}, replaced
// atomically) only moves on after the collector has answered 2xx. A kill between that answer and the
// side file's update sends the batch again, so the collector sees every event at least once and can
// drop repeats by "seq".
struct UploadSettings {
    std::string url;               // empty: no upload
    int batchSize = 100;           // events per request, 1..1000
    double intervalSeconds = 60;   // wait after a batch that left nothing more to send
    double retrySeconds = 30;      // first wait after a failure; doubles up to maxRetrySeconds
    double maxRetrySeconds = 900;
    long timeoutSeconds = 10;      // whole request, connection included
    double shutdownGraceSeconds = 1.5; // at the end of the run, to finish and send what is left
};

class AnalyticsUploader {
public:
    // The request: true for a 2xx answer; otherwise false with a reason.
    using Post = std::function<bool(const std::string& url, const std::string& body, std::string& error)>;

    // Reads the side file of `outboxPath`. A url that is not http(s) is logged and nothing is sent.
    AnalyticsUploader(std::string outboxPath, UploadSettings settings, Post post = {});
    // Lets a request under way finish and sends what is left, for up to the shutdown
    // grace; then stops whatever is still under way (sent again next run).
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // Game thread, once a frame; `now` in seconds of any steady clock (the game's real time).
    void poll(double now);

    bool enabled() const { return enabled_; }
    bool inFlight() const;
    // The last "seq" the collector has acknowledged.
    int64_t uploadedSeq() const { return uploadedSeq_; }
    // When the next batch may start, on poll's clock.
    double nextAttempt() const { return nextAttempt_; }
    int failuresInARow() const { return failures_; }
    const std::string& sidePath() const { return side_; }

    // libcurl's POST with the settings' timeout; it gives up early once *cancel is set.
    // Empty in the browser build, whose uploads go through the browser's fetch.
    static Post curlPost(long timeoutSeconds, const std::atomic<bool>* cancel = nullptr);

private:
    friend struct AnalyticsUploaderWebAccess; // the browser's answers
    struct Batch {
        std::string body;
        int64_t lastSeq = 0;
        int64_t endOffset = 0;
        size_t count = 0;
    };
    std::optional<Batch> readBatch();
    bool takeAnswer(double now);
    bool startBatch();
    void flush();
    void saveSide();
    void worker();

    std::string outbox_, side_;
    UploadSettings settings_;
    Post post_;
    bool enabled_ = false;
    int64_t uploadedSeq_ = 0;
    int64_t offset_ = 0;
    double nextAttempt_ = 0;
    int failures_ = 0;

    // Shared with the worker.
    mutable std::mutex mutex_;
    std::condition_variable cv_;   // a job for the worker, or stop
    std::condition_variable done_; // the worker's answer
    std::optional<Batch> job_;    // handed to the worker
    std::optional<Batch> sent_;   // the batch under way
    std::optional<std::pair<bool, std::string>> answer_;
    bool stop_ = false;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

namespace analytics {
// Not owned; nullptr goes back to dropping events.
void install(Analytics* a);
Analytics& get();
} // namespace analytics

// Every line of a JSONL file that parses as a JSON object, in file order; other lines are skipped.
std::vector<nlohmann::json> readJsonl(const std::string& path);

} // namespace bl
