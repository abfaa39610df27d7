#pragma once
// Web GET for the game: the request runs with libcurl on a worker thread of its own,
// and the game thread polls the handle once a frame (a routine does
// `while (!r->done()) co_await NextFrame{};`), so a server that hangs costs the
// game nothing but the wait. Only http and https, no redirects; the timeout bounds
// the whole transfer. An answer other than 2xx, a transfer error, a timeout or an
// answer larger than 1 MB is an error with a reason.
//
// Dropping the last handle of a request still under way cancels it; the worker
// finishes on its own. cancelAll() at the end of a run gives every worker a short
// grace to end.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace bl {

struct WebResponse {
    long status = 0;   // the HTTP status; 0 when none came
    std::string body;
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

class WebRequest {
public:
    // Set once the answer (or the error) is in; then response() holds it.
    bool done() const { return done_.load(std::memory_order_acquire); }
    const WebResponse& response() const { return response_; }
    const std::string& url() const { return url_; }

    // What a worker needs; engine-internal.
    struct Shared;
    explicit WebRequest(std::shared_ptr<Shared> shared, std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

private:
    friend struct WebGetAccess;
    std::shared_ptr<Shared> shared_;
    std::string url_;
    WebResponse response_;
    std::atomic<bool> done_{false};
};

namespace WebGet {

// The largest answer taken; a longer one is an error.
inline constexpr size_t kMaxBody = 1 << 20;

// Starts a GET of `url`, giving up after `timeoutSeconds` (clamped to 0.05 .. 120).
std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds);

// Tests (and platforms without libcurl) replace how the request is made; it runs on
// the worker thread and should return soon after *cancel is set. Empty: libcurl.
using Transport = std::function<WebResponse(const std::string& url, double timeoutSeconds,
                                            const std::atomic<bool>& cancel)>;
void setTransport(Transport transport);

// Requests whose worker has not finished yet.
int inFlight();
// Cancels every request under way and waits up to `graceSeconds` for the workers.
void cancelAll(double graceSeconds);

} // namespace WebGet

} // namespace bl
