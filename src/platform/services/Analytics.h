#pragma once
// Gameplay analytics: level starts and results, design events, currency earned and spent.
// The game reports through bl::analytics::get(); what happens to the events depends on what the app
// installed: nothing (NullAnalytics), a list for tests (RecordingAnalytics), or an append-only outbox
// file, analytics.jsonl, one JSON object per line (JsonlAnalytics), that an uploader can drain later.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// The outbox line for an event, without its "seq": "type" first, then the event's own fields.
// Empty progression02/03 and absent score/value are left out.
nlohmann::ordered_json toJson(const AnalyticsEvent& e);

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

namespace analytics {
// Not owned; nullptr goes back to dropping events.
void install(Analytics* a);
Analytics& get();
} // namespace analytics

// Every line of a JSONL file that parses as a JSON object, in file order; other lines are skipped.
std::vector<nlohmann::json> readJsonl(const std::string& path);

} // namespace bl
