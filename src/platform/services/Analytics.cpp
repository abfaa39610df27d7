/*
 * Turns game events into numbered JSON lines in an append-only outbox file and posts them from
 * there to a collector over HTTP. JsonlAnalytics writes and syncs each line, while
 * RecordingAnalytics keeps events in memory instead. AnalyticsUploader reads the outbox back with
 * one batch under way at a time: poll() takes the last answer, moves the acknowledged seq and
 * offset on, and hands the next batch to a worker thread, or to the browser's fetch under
 * Emscripten. job_, sent_ and answer_ pass between the threads under mutex_. The analytics
 * namespace gives callers the installed sink, or a null one.
 */
#include "platform/services/Analytics.h"

#include "platform/core/ParseNumber.h"
#include "platform/core/ReadFile.h"
#include "platform/log/Log.h"
#include "platform/services/HttpCommon.h"

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <set>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bl {

namespace {
// Reads exactly n bytes at an absolute position, carrying on after short reads and signals.
// Reaching the end of the file first counts as failure, so a caller never works on a half-filled
// buffer. pread leaves the descriptor's own position alone.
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
    // Reached only by a value that matches no enumerator; the switch has no default, so a compiler
    // can still warn when a new enumerator is not handled.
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
    // The names are stored as strings, so the caller's views need to live only for the duration of
    // this call.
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
    case AnalyticsEvent::Type::Progression: {
        j["type"] = "progression";
        j["status"] = toString(e.status);
        nlohmann::ordered_json names = nlohmann::ordered_json::array();
        // Empty names are left out rather than written as blanks: "world1", "level2" and an empty
        // third name give an array of two.
        for (const std::string* p : {&e.progression01, &e.progression02, &e.progression03})
            if (!p->empty()) names.push_back(*p);
        j["progression"] = std::move(names);
        // An absent score leaves the key out altogether, so a reader can tell "no score" from a
        // score of 0. The design value below works the same way.
        if (e.score) j["score"] = *e.score;
        break;
    }
    case AnalyticsEvent::Type::Design:
        j["type"] = "design";
        j["event"] = e.eventId;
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

std::string utcTimestamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // For a clock before 1970 the remainder is negative, such as -1; the print below adds 1000 so
    // that the three-digit field never carries a sign.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would share one static buffer between threads.
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms < 0 ? ms + 1000 : ms));
    return buf;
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

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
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
    // Opened for reading as well, because both recovery steps below read the file through this
    // descriptor. O_APPEND makes each write land at the current end of the file.
    fd_ = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        BL_ERROR("analytics: cannot open ", path_, " (", std::strerror(errno), "); events will be dropped");
        failing_ = true;
        return;
    }
    // The order matters: the fragment goes first, so that findLastSeq() looks only at complete
    // lines and the next append starts on a line of its own.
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
    // Only the last byte is needed to know whether the file ends in a complete line, so the usual
    // start costs a single small read.
    if (!preadAll(fd_, &last, 1, size - 1) || last == '\n') return;

    off_t keep = 0;
    std::string chunk;
    // Walks back in 64 KiB chunks until a newline turns up. With a size of 70000 and the last
    // newline at 69000, start is 4464, nl is 64536 and keep becomes 69001, so 999 bytes are cut. A
    // found newline makes keep at least 1, which ends the loop; if there is none at all, keep
    // stays 0 and the whole file is one fragment.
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
    // The window covers the last 64 KiB, then 256 KiB, then 1 MiB and so on, until a numbered line
    // is found or the window reaches the start of the file.
    for (off_t window = 65536;; window *= 4) {
        const off_t start = size > window ? size - window : 0;
        buf.resize(size_t(size - start));
        if (!preadAll(fd_, buf.data(), buf.size(), start)) return;
        size_t lineEnd = buf.size(); // one past the newline ending the line being looked at
        while (lineEnd > 0) {
            // The search begins at lineEnd - 2 to step over the newline that ends this line. For
            // "a\nb\n" lineEnd is 4, the search from index 2 finds the newline at 1, and the line
            // starts at 2.
            const size_t prevNl = lineEnd >= 2 ? buf.rfind('\n', lineEnd - 2) : std::string::npos;
            if (prevNl == std::string::npos && start > 0) break; // line starts before the window
            const size_t lineStart = prevNl == std::string::npos ? 0 : prevNl + 1;
            // Parsing runs with exceptions off: a damaged line comes back as a discarded value, is
            // not an object, and the search moves on to the line before it.
            auto j = nlohmann::json::parse(buf.begin() + std::ptrdiff_t(lineStart),
                                           buf.begin() + std::ptrdiff_t(lineEnd), nullptr, false);
            if (j.is_object()) {
                auto it = j.find("seq");
                if (it != j.end() && it->is_number_integer()) {
                    // The numbering continues across runs: a last line with seq 41 makes the next
                    // event 42.
                    nextSeq_ = it->get<int64_t>() + 1;
                    return;
                }
            }
            lineEnd = lineStart;
        }
        // The whole file has been searched without finding a number, so nextSeq_ keeps its initial
        // value. An empty file ends here too.
        if (start == 0) return;
    }
}

// Called with mutex_ held, by append(). failing_ is cleared only after a line has been both
// written and synced, so a full disk gives one log line instead of one for each event.
void JsonlAnalytics::noteFailure(const char* what, int err) {
    if (failing_) return; // one line per run of failures
    failing_ = true;
    BL_ERROR("analytics: ", what, " ", path_, " failed (", std::strerror(err),
             "); further failures are not logged until a write succeeds");
}

// Builds the line, writes it and syncs it, all under the lock, so the numbers in the file rise in
// the order of the lines. The caller waits for the disk. Without an open file the event is dropped
// silently, as the constructor has already logged the reason.
void JsonlAnalytics::append(const AnalyticsEvent& e) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return;
    nlohmann::ordered_json j = toJson(e);
    j["seq"] = nextSeq_;
    j["time"] = utcTimestamp();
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
        // The fragment is the last n bytes of the file: after 40 of 100 bytes were added to a file
        // of 1000, end is 1040 and the cut goes back to 1000.
        if (end >= n && ::ftruncate(fd_, end - n) != 0) {
        }
        // A short write sets no errno, so the usual cause is passed by hand.
        return noteFailure("writing to", ENOSPC);
    }
    // Counted as soon as the line is whole in the file, before the sync. A failed write leaves the
    // number free for the next event, but after a failed sync the line is already there and
    // reusing its number would make a duplicate.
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

// ---- AnalyticsUploader

namespace {

// Repeats the write until all the bytes are out, since one write may take only part of them. On
// failure the file may hold a part, which is why saveSide() writes to a temporary file.
bool writeAllFd(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// The directory part of a path: "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the
// result can always be opened as a directory.
std::string dirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

#ifndef __EMSCRIPTEN__
// Swallows the collector's reply, which libcurl would otherwise write to stdout. It must return
// the full byte count, because libcurl takes any other number as a write error and fails the
// transfer.
size_t discardBody(char*, size_t size, size_t n, void*) { return size * n; }
#endif

} // namespace

#ifdef __EMSCRIPTEN__
namespace {
// The uploaders alive, so an answer that comes after its uploader is gone is dropped.
std::set<AnalyticsUploader*>& webUploaders() {
    static std::set<AnalyticsUploader*> live;
    return live;
}

// Made by browserPost() and freed by uploadEnded(), travelling between them as the request's
// userData.
struct BrowserUpload {
    AnalyticsUploader* uploader;
    std::string body; // kept until the answer: the request reads it
};
} // namespace

// The uploader's side of a browser answer; a friend of the class in all but name.
struct AnalyticsUploaderWebAccess {
    static void answered(AnalyticsUploader& u, bool ok, std::string error) {
        std::lock_guard lock(u.mutex_);
        u.answer_ = std::make_pair(ok, std::move(error));
    }
};

namespace {
// Runs for success and for failure alike, so both paths free the job and close the fetch. The
// error text is built before the close, since statusText belongs to the fetch. The uploader
// pointer is only compared with the live set until it is found there.
void uploadEnded(emscripten_fetch_t* f) {
    std::unique_ptr<BrowserUpload> job(static_cast<BrowserUpload*>(f->userData));
    const bool ok = f->status >= 200 && f->status <= 299;
    std::string error;
    if (f->status == 0)
        error = f->statusText[0] ? std::string("no answer: ") + f->statusText : "no answer (network error or timeout)";
    else if (!ok)
        error = "the collector answered " + std::to_string(f->status);
    emscripten_fetch_close(f);
    if (webUploaders().count(job->uploader)) AnalyticsUploaderWebAccess::answered(*job->uploader, ok, std::move(error));
}

void browserPost(AnalyticsUploader* uploader, const std::string& url, std::string body, long timeoutSeconds) {
    static const char* const kHeaders[] = {"Content-Type", "application/json", nullptr};
    // The body moves into the heap job first, and requestData then points into that copy, because
    // this function returns long before the request has finished.
    auto* job = new BrowserUpload{uploader, std::move(body)};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = kHeaders;
    attr.requestData = job->body.data();
    attr.requestDataSize = job->body.size();
    attr.timeoutMSecs = unsigned(timeoutSeconds * 1000);
    attr.userData = job;
    attr.onsuccess = &uploadEnded;
    attr.onerror = &uploadEnded;
    emscripten_fetch(&attr, url.c_str());
}
} // namespace
#endif

// Makes the default Post: one blocking request per call, true for a 2xx answer, otherwise false
// with a reason in error. The returned function keeps the cancel pointer, so the flag has to
// outlive it; the uploader passes its own cancel_ and joins the worker before that goes away.
AnalyticsUploader::Post AnalyticsUploader::curlPost(long timeoutSeconds, const std::atomic<bool>* cancel) {
#ifdef __EMSCRIPTEN__
    // No libcurl in the browser: an empty request tells the uploader to use the
    // browser's fetch.
    (void)timeoutSeconds;
    (void)cancel;
    return {};
#else
    // Done here rather than in the returned function, so that it runs on the constructing thread
    // before the worker exists.
    http::globalInit();
    return [timeoutSeconds, cancel](const std::string& url, const std::string& body, std::string& error) {
        CURL* c = curl_easy_init();
        if (!c) {
            error = "libcurl could not start a request";
            return false;
        }
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        http::configure(c, url.c_str(), timeoutSeconds * 1000L, cancel);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl does not copy the body given this way; it has to stay in place until the
        // transfer ends, which holds because curl_easy_perform blocks. The explicit size below
        // keeps libcurl from looking for a terminating zero.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &discardBody);
        CURLcode rc = curl_easy_perform(c);
        long status = 0;
        if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(c);
        if (rc != CURLE_OK) {
            error = curl_easy_strerror(rc);
            return false;
        }
        if (status < 200 || status > 299) {
            error = "the collector answered " + std::to_string(status);
            return false;
        }
        return true;
    };
#endif
}

// Checks the settings, restores the progress of earlier runs from the side file, then starts the
// worker. With an empty or unusable address it returns before enabled_ is set and before a thread
// exists, so poll() does nothing and the destructor has nothing to join.
AnalyticsUploader::AnalyticsUploader(std::string outboxPath, UploadSettings settings, Post post)
    : outbox_(std::move(outboxPath)), side_(outbox_ + ".uploaded"), settings_(std::move(settings)) {
    if (settings_.url.empty()) return;
    if (!http::isHttpUrl(settings_.url)) {
        // The address may carry a token: it is not repeated here.
        BL_WARN("analytics upload: the configured address is not an http or https URL; nothing is sent");
        return;
    }
    settings_.batchSize = std::clamp(settings_.batchSize, 1, 1000);
    settings_.intervalSeconds = std::max(0.0, settings_.intervalSeconds);
    settings_.retrySeconds = std::max(0.0, settings_.retrySeconds);
    // The upper limit is raised to the first delay if it was set lower, so that the back-off in
    // takeAnswer() never ends below retrySeconds.
    settings_.maxRetrySeconds = std::max(settings_.retrySeconds, settings_.maxRetrySeconds);
    settings_.timeoutSeconds = std::clamp(settings_.timeoutSeconds, 1L, 300L);
    settings_.shutdownGraceSeconds = std::clamp(settings_.shutdownGraceSeconds, 0.0, 10.0);
    // Comes after the clamping, since curlPost() copies the timeout into the function it returns.
    post_ = post ? std::move(post) : curlPost(settings_.timeoutSeconds, &cancel_);

    ReadError error;
    std::optional<std::string> text = readRegularFile(side_, kMaxSettingsFileBytes, error);
    // A side file that does not exist is the normal first run and stays silent. One that exists
    // but cannot be read goes on as invalid JSON and ends in the warning below.
    if (text || !error.missing) {
        auto j = nlohmann::json::parse(text.value_or(""), nullptr, false);
        auto seq = j.is_object() ? j.find("seq") : j.end();
        auto off = j.is_object() ? j.find("offset") : j.end();
        // Both numbers must be present and non-negative or neither is used, so seq and offset
        // always come from the same save.
        if (j.is_object() && seq != j.end() && seq->is_number_integer() && seq->get<int64_t>() >= 0 &&
            off != j.end() && off->is_number_integer() && off->get<int64_t>() >= 0) {
            uploadedSeq_ = seq->get<int64_t>();
            offset_ = off->get<int64_t>();
        } else {
            BL_WARN("analytics upload: ", side_, " is unreadable; the outbox is sent again from its start");
        }
    }
    enabled_ = true;
#ifdef __EMSCRIPTEN__
    // No worker thread in the browser: its fetch sends the batches, and their
    // answers arrive between frames.
    webUploaders().insert(this);
#else
    // Started last: the worker reads settings_ and post_ without the lock, so they must be
    // complete by now.
    thread_ = std::thread([this] { worker(); });
#endif
}

// The order is fixed: flush() still needs a working thread, cancel_ then tells a request still
// running to give up, and stop_ ends the worker's loop. The join comes last, because the worker
// uses members of this object.
AnalyticsUploader::~AnalyticsUploader() {
#ifdef __EMSCRIPTEN__
    webUploaders().erase(this); // an answer still to come finds nobody waiting
#endif
    if (!thread_.joinable()) return;
    flush();
    cancel_ = true;
    {
        // Set under the lock so that the worker cannot check the condition, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// A batch counts as under way until takeAnswer() has collected its answer, even when the request
// itself is already over.
bool AnalyticsUploader::inFlight() const {
    std::lock_guard lock(mutex_);
    return sent_.has_value();
}

void AnalyticsUploader::worker() {
    for (;;) {
        Batch job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stop_ || job_.has_value(); });
            // stop_ wins over a waiting job. Dropping that job loses nothing, because its lines
            // are still in the outbox and are not marked as acknowledged.
            if (stop_) return;
            job = std::move(*job_);
            job_.reset();
        }
        std::string error;
        // Posted without the lock, so poll() on the game's side never waits for the network.
        bool ok = post_(settings_.url, job.body, error);
        {
            std::lock_guard lock(mutex_);
            answer_ = std::make_pair(ok, std::move(error));
        }
        // Wakes flush(), the one place that waits for an answer; poll() merely looks whether one
        // is there.
        done_.notify_all();
    }
}

// Complete lines after the acknowledged ones, up to a batch. Lines already acknowledged (a side file
// that lags behind, an outbox replaced by a copy) are passed over by their "seq".
std::optional<AnalyticsUploader::Batch> AnalyticsUploader::readBatch() {
    constexpr size_t kMaxBody = 1 << 20;
    int fd = ::open(outbox_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (offset_ > st.st_size) offset_ = 0; // a new, shorter outbox: read it all, skip by seq
    Batch b;
    // endOffset is the position just after the last line dealt with, whether sent or passed over.
    // It becomes offset_ only when the collector has accepted the batch.
    b.endOffset = offset_;
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    size_t bodyBytes = 0;
    std::string buf;
    off_t at = off_t(offset_);
    bool full = false;
    while (!full && at < st.st_size) {
        const size_t want = size_t(std::min<off_t>(st.st_size - at, 65536));
        const size_t keep = buf.size();
        // Whatever is left in buf is the start of a line that the last chunk cut in two; the new
        // bytes go behind it. An unfinished line at the end of the file is left for a later call,
        // as endOffset does not move past it.
        buf.resize(keep + want);
        if (!preadAll(fd, buf.data() + keep, want, at)) break;
        at += off_t(want);
        size_t start = 0;
        for (size_t nl; (nl = buf.find('\n', start)) != std::string::npos; start = nl + 1) {
            auto j = nlohmann::ordered_json::parse(buf.begin() + std::ptrdiff_t(start),
                                                   buf.begin() + std::ptrdiff_t(nl), nullptr, false);
            // The newline counts as part of the line: with endOffset 100, start 0 and nl 49, the
            // line ends at 150.
            const int64_t lineEnd = b.endOffset + int64_t(nl - start + 1);
            int64_t seq = -1;
            if (j.is_object())
                if (auto it = j.find("seq"); it != j.end() && it->is_number_integer()) seq = it->get<int64_t>();
            // A line without a number is sent too, and only the offset keeps it from going out
            // twice. Lines that are not JSON objects are passed over, so one damaged line cannot
            // block those behind it.
            if (j.is_object() && (seq < 0 || seq > uploadedSeq_)) {
                const size_t bytes = nl - start + 1;
                // The limit applies from the second event on, so a single event larger than 1 MiB
                // still goes out, alone, instead of holding up the outbox for good.
                if (b.count > 0 && bodyBytes + bytes > kMaxBody) {
                    full = true;
                    break;
                }
                bodyBytes += bytes;
                events.push_back(std::move(j));
                ++b.count;
                if (seq > b.lastSeq) b.lastSeq = seq;
            }
            b.endOffset = lineEnd;
            if (b.count >= size_t(settings_.batchSize)) {
                full = true;
                start = nl + 1;
                break;
            }
        }
        buf.erase(0, start);
    }
    ::close(fd);
    if (b.count == 0) {
        // Moves on in memory only, so that the next poll does not parse the same lines again; the
        // side file catches up with the next accepted batch.
        offset_ = b.endOffset; // only lines passed over: nothing to send
        return std::nullopt;
    }
    // Keeps the mark from going back when the batch holds only lines without a number.
    if (b.lastSeq < uploadedSeq_) b.lastSeq = uploadedSeq_;
    nlohmann::ordered_json body;
    body["events"] = std::move(events);
    b.body = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return b;
}

// Replaces the side file in one step: the new content is written and synced under a temporary name
// and then renamed over the old file, so a kill at any point leaves either the old progress or the
// new. Syncing after the rename instead could leave an empty file behind a power cut.
void AnalyticsUploader::saveSide() {
    nlohmann::ordered_json j;
    j["seq"] = uploadedSeq_;
    j["offset"] = offset_;
    const std::string tmp = side_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && writeAllFd(fd, j.dump() + "\n") && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(tmp.c_str(), side_.c_str()) == 0;
    if (ok) {
        int dfd = ::open(dirOf(side_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The rename itself is an entry in the directory, and syncing the directory makes it last.
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    } else {
        // The events stay in the outbox and are sent again; the collector drops repeats by seq.
        BL_WARN("analytics upload: cannot record progress in ", side_, " (", std::strerror(errno), ")");
        ::unlink(tmp.c_str());
    }
}

// Takes the worker's answer, if one has come, and records it; false when none has.
bool AnalyticsUploader::takeAnswer(double now) {
    std::optional<std::pair<bool, std::string>> answer;
    std::optional<Batch> sent;
    {
        std::lock_guard lock(mutex_);
        if (!answer_) return false;
        // Answer and batch leave together under the lock, which frees the slot for the next batch.
        // The slow part, saving the side file, then runs without holding up the worker.
        answer = std::move(answer_);
        answer_.reset();
        sent = std::move(sent_);
        sent_.reset();
    }
    if (!sent) return false;
    if (answer->first) {
        // Memory is updated before the save, so even when the side file cannot be written this run
        // does not send the same events again.
        uploadedSeq_ = std::max(uploadedSeq_, sent->lastSeq);
        offset_ = sent->endOffset;
        saveSide();
        if (failures_ > 0) BL_INFO("analytics upload: sending again after ", failures_, " failed attempts");
        failures_ = 0;
        // A full batch may have more behind it.
        nextAttempt_ = sent->count >= size_t(settings_.batchSize) ? now : now + settings_.intervalSeconds;
    } else {
        ++failures_;
        double wait = settings_.retrySeconds;
        // Doubles the delay for each failure in a row. With retrySeconds 5 and maxRetrySeconds 60
        // the waits are 5, 10, 20, 40 and then 60, the fifth being 80 before the cap. Stopping at
        // the limit also keeps the number from growing without end.
        for (int i = 1; i < failures_ && wait < settings_.maxRetrySeconds; ++i) wait *= 2;
        wait = std::min(wait, settings_.maxRetrySeconds);
        nextAttempt_ = now + wait;
        // Only the first failure of a run is logged; the message on recovery gives the count. The
        // offset has not moved, so the next try reads the same lines again.
        if (failures_ == 1)
            BL_WARN("analytics upload failed (", answer->second, "); the events wait in the outbox, next try in ",
                    wait, " s");
    }
    return true;
}

// Hands the next batch to the worker; false when there is nothing to send.
bool AnalyticsUploader::startBatch() {
    std::optional<Batch> b = readBatch();
    if (!b) return false;
#ifdef __EMSCRIPTEN__
    sent_ = *b;
    if (post_) { // a test's stand-in: answered at once, there is no worker
        std::string error;
        const bool ok = post_(settings_.url, b->body, error);
        answer_ = std::make_pair(ok, std::move(error));
    } else {
        browserPost(this, settings_.url, std::move(b->body), settings_.timeoutSeconds);
    }
    return true;
#else
    {
        std::lock_guard lock(mutex_);
        // sent_ must be set together with the job: takeAnswer() needs its count, lastSeq and
        // endOffset to record an answer, and throws away an answer that has no batch.
        sent_ = *b;
        job_ = std::move(*b);
    }
    cv_.notify_all();
    return true;
#endif
}

// Meant to be called over and over with a rising time in seconds, the same clock that nextAttempt_
// is kept in. Taking the answer first lets a full batch be followed by the next one within the
// same call. The 1e-9 absorbs rounding when now lands exactly on the due time.
void AnalyticsUploader::poll(double now) {
    if (!enabled_) return;
    takeAnswer(now);
    if (inFlight() || now + 1e-9 < nextAttempt_) return;
    // With nothing to send, the outbox is looked at again only after a whole interval, not on each
    // call.
    if (!startBatch()) nextAttempt_ = now + settings_.intervalSeconds;
}

// At the end of a run: what is under way may finish, and what is left is sent,
// for as long as the grace lasts. A refusal ends it; the rest goes next run.
void AnalyticsUploader::flush() {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time cannot stretch or cut the grace.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.shutdownGraceSeconds));
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Running out of time leaves the batch unrecorded, to be sent again next run. With a
            // grace of 0, an answer that is already in still passes this wait and is recorded
            // below.
            if (sent_ && !done_.wait_until(lock, deadline, [&] { return answer_.has_value(); })) return;
        }
        // The time passed in does not matter: it only feeds nextAttempt_, which this loop does not
        // consult. Failures left over from before the flush also end it here, without another try.
        takeAnswer(0);
        if (failures_ > 0 || Clock::now() >= deadline || !startBatch()) return;
    }
}

// ---- locator

namespace analytics {
namespace {
std::atomic<Analytics*> g_installed{nullptr};
NullAnalytics g_null;
} // namespace

// Keeps the bare pointer and takes no ownership: the object must stay alive while it is installed.
// Installing nullptr brings the null sink back.
void install(Analytics* a) { g_installed.store(a); }

Analytics& get() {
    Analytics* a = g_installed.load();
    return a ? *a : g_null;
}
} // namespace analytics

// Reads a whole file of JSON lines into memory. Lines that do not parse to an object are skipped,
// and a file that cannot be opened gives an empty list, the same as an empty file.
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
