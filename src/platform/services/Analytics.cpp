#include "platform/services/Analytics.h"

#include "platform/log/Log.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bl {

namespace {
// Shortest decimal that reads back as the same float: "0.1", not "0.10000000149011612".
double shortestDouble(float f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc{}) return f;
    double d = f;
    std::from_chars(buf, end, d);
    return d;
}

bool preadAll(int fd, char* buf, size_t n, off_t at) {
    while (n > 0) {
        ssize_t r = ::pread(fd, buf, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        buf += r;
        n -= size_t(r);
        at += r;
    }
    return true;
}
} // namespace

const char* toString(ProgressionStatus s) {
    switch (s) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
    }
    return "?";
}

const char* toString(ResourceFlow f) {
    switch (f) {
    case ResourceFlow::Source: return "source";
    case ResourceFlow::Sink: return "sink";
    }
    return "?";
}

Analytics::~Analytics() = default;

AnalyticsEvent AnalyticsEvent::makeProgression(ProgressionStatus status, std::string_view p1, std::string_view p2,
                                               std::string_view p3, std::optional<int> score) {
    AnalyticsEvent e;
    e.type = Type::Progression;
    e.status = status;
    e.progression01 = p1;
    e.progression02 = p2;
    e.progression03 = p3;
    e.score = score;
    return e;
}

AnalyticsEvent AnalyticsEvent::makeDesign(std::string_view eventId, std::optional<float> value) {
    AnalyticsEvent e;
    e.type = Type::Design;
    e.eventId = eventId;
    e.value = value;
    return e;
}

AnalyticsEvent AnalyticsEvent::makeResource(ResourceFlow flow, std::string_view currency, float amount,
                                            std::string_view itemType, std::string_view itemId) {
    AnalyticsEvent e;
    e.type = Type::Resource;
    e.flow = flow;
    e.currency = currency;
    e.amount = amount;
    e.itemType = itemType;
    e.itemId = itemId;
    return e;
}

nlohmann::ordered_json toJson(const AnalyticsEvent& e) {
    nlohmann::ordered_json j;
    switch (e.type) {
    case AnalyticsEvent::Type::Progression:
        j["type"] = "progression";
        j["status"] = toString(e.status);
        j["progression01"] = e.progression01;
        if (!e.progression02.empty()) j["progression02"] = e.progression02;
        if (!e.progression03.empty()) j["progression03"] = e.progression03;
        if (e.score) j["score"] = *e.score;
        break;
    case AnalyticsEvent::Type::Design:
        j["type"] = "design";
        j["eventId"] = e.eventId;
        if (e.value) j["value"] = shortestDouble(*e.value);
        break;
    case AnalyticsEvent::Type::Resource:
        j["type"] = "resource";
        j["flow"] = toString(e.flow);
        j["currency"] = e.currency;
        j["amount"] = shortestDouble(e.amount);
        j["itemType"] = e.itemType;
        j["itemId"] = e.itemId;
        break;
    }
    return j;
}

// ---- RecordingAnalytics

void RecordingAnalytics::progression(ProgressionStatus status, std::string_view p1, std::string_view p2,
                                     std::string_view p3, std::optional<int> score) {
    std::lock_guard lock(mutex_);
    events_.push_back(AnalyticsEvent::makeProgression(status, p1, p2, p3, score));
}

void RecordingAnalytics::design(std::string_view eventId, std::optional<float> value) {
    std::lock_guard lock(mutex_);
    events_.push_back(AnalyticsEvent::makeDesign(eventId, value));
}

void RecordingAnalytics::resource(ResourceFlow flow, std::string_view currency, float amount,
                                  std::string_view itemType, std::string_view itemId) {
    std::lock_guard lock(mutex_);
    events_.push_back(AnalyticsEvent::makeResource(flow, currency, amount, itemType, itemId));
}

std::vector<AnalyticsEvent> RecordingAnalytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void RecordingAnalytics::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

// ---- JsonlAnalytics

JsonlAnalytics::JsonlAnalytics(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        BL_ERROR("analytics: cannot open ", path_, " (", std::strerror(errno), "); events will be dropped");
        failing_ = true;
        return;
    }
    cutPartialLastLine();
    findLastSeq();
}

JsonlAnalytics::~JsonlAnalytics() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t JsonlAnalytics::nextSeq() const {
    std::lock_guard lock(mutex_);
    return nextSeq_;
}

// A kill can still cut our last line: Linux copies a write(2) page by page and stops between pages
// once SIGKILL is pending, so a line straddling a 4 KiB boundary of the file may end up half written.
// The file may also have been copied or edited by something else. Either way a fragment at the end
// would glue itself to the next event; it was never acknowledged, so it goes.
void JsonlAnalytics::cutPartialLastLine() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size == 0) return;
    const off_t size = st.st_size;
    char last = '\n';
    if (!preadAll(fd_, &last, 1, size - 1) || last == '\n') return;

    off_t keep = 0;
    std::string chunk;
    for (off_t end = size; end > 0 && keep == 0;) {
        const off_t start = end > 65536 ? end - 65536 : 0;
        chunk.resize(size_t(end - start));
        if (!preadAll(fd_, chunk.data(), chunk.size(), start)) return;
        const size_t nl = chunk.rfind('\n');
        if (nl != std::string::npos) keep = start + off_t(nl) + 1;
        end = start;
    }
    if (::ftruncate(fd_, keep) != 0) {
        BL_ERROR("analytics: ", path_, " ends with a partial line that could not be cut (", std::strerror(errno),
                 ")");
        return;
    }
    ::fdatasync(fd_);
    BL_WARN("analytics: cut a partial last line (", size - keep, " bytes) from ", path_);
}

// Reads backwards only as far as needed: the outbox can grow large between uploads.
void JsonlAnalytics::findLastSeq() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return;
    const off_t size = st.st_size;
    std::string buf;
    for (off_t window = 65536;; window *= 4) {
        const off_t start = size > window ? size - window : 0;
        buf.resize(size_t(size - start));
        if (!preadAll(fd_, buf.data(), buf.size(), start)) return;
        size_t lineEnd = buf.size(); // one past the newline ending the line being looked at
        while (lineEnd > 0) {
            const size_t prevNl = lineEnd >= 2 ? buf.rfind('\n', lineEnd - 2) : std::string::npos;
            if (prevNl == std::string::npos && start > 0) break; // line starts before the window
            const size_t lineStart = prevNl == std::string::npos ? 0 : prevNl + 1;
            auto j = nlohmann::json::parse(buf.begin() + std::ptrdiff_t(lineStart),
                                           buf.begin() + std::ptrdiff_t(lineEnd), nullptr, false);
            if (j.is_object()) {
                auto it = j.find("seq");
                if (it != j.end() && it->is_number_integer()) {
                    nextSeq_ = it->get<int64_t>() + 1;
                    return;
                }
            }
            lineEnd = lineStart;
        }
        if (start == 0) return;
    }
}

void JsonlAnalytics::noteFailure(const char* what, int err) {
    if (failing_) return; // one line per run of failures
    failing_ = true;
    BL_ERROR("analytics: ", what, " ", path_, " failed (", std::strerror(err),
             "); further failures are not logged until a write succeeds");
}

void JsonlAnalytics::append(const AnalyticsEvent& e) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    nlohmann::ordered_json j = toJson(e);
    j["seq"] = nextSeq_;
    // Item and event names come from game data; a stray non-UTF-8 byte must not throw here.
    std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    line += '\n';

    // One write(2) of the whole line on an O_APPEND fd, so nothing interleaves with it and a kill can
    // only cut the line at its end (see cutPartialLastLine).
    ssize_t n;
    do n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) return noteFailure("writing to", errno);
    if (size_t(n) != line.size()) {
        // Disk full mid-line: take the fragment back out so the next line starts clean.
        // If even that fails, the next open cuts it instead.
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end >= n && ::ftruncate(fd_, end - n) != 0) {
        }
        return noteFailure("writing to", ENOSPC);
    }
    ++nextSeq_;
    if (::fdatasync(fd_) != 0) return noteFailure("syncing", errno);
    failing_ = false;
}

void JsonlAnalytics::progression(ProgressionStatus status, std::string_view p1, std::string_view p2,
                                 std::string_view p3, std::optional<int> score) {
    append(AnalyticsEvent::makeProgression(status, p1, p2, p3, score));
}

void JsonlAnalytics::design(std::string_view eventId, std::optional<float> value) {
    append(AnalyticsEvent::makeDesign(eventId, value));
}

void JsonlAnalytics::resource(ResourceFlow flow, std::string_view currency, float amount,
                              std::string_view itemType, std::string_view itemId) {
    append(AnalyticsEvent::makeResource(flow, currency, amount, itemType, itemId));
}

// ---- locator

namespace analytics {
namespace {
std::atomic<Analytics*> g_installed{nullptr};
NullAnalytics g_null;
} // namespace

void install(Analytics* a) { g_installed.store(a); }

Analytics& get() {
    Analytics* a = g_installed.load();
    return a ? *a : g_null;
}
} // namespace analytics

std::vector<nlohmann::json> readJsonl(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) out.push_back(std::move(j));
    }
    return out;
}

} // namespace bl
