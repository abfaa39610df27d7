/*
 * Runs a GET in the background and gives the caller a handle that is filled in when the answer
 * comes. get() checks the address, counts the request and starts a detached worker, which calls
 * the transport set by setTransport, or else curlGet, and passes the result to finished(). Worker
 * and handle meet through Shared, so either may end first. g_mutex guards the count, the transport
 * and the list that cancelAll goes through. In the browser build, fetch takes the worker's place.
 */
#include "platform/services/WebGet.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "platform/services/HttpCommon.h"

namespace bl {

// The part of a request the worker shares with the handle. The handle may be gone by
// the time the worker ends, so the worker writes here and the handle copies it.
struct WebRequest::Shared {
    std::mutex mutex;
    // Atomic because a running transfer polls it without taking the mutex.
    std::atomic<bool> cancel{false};
    WebRequest* owner = nullptr; // guarded by mutex; null once the handle is dropped
};

namespace {

std::mutex g_mutex;
std::condition_variable g_workerEnded;
// Raised in get() and lowered when a request ends, always under g_mutex; cancelAll waits for it to
// reach 0.
int g_inFlight = 0;
WebGet::Transport g_transport;
std::vector<std::weak_ptr<WebRequest::Shared>> g_live; // for cancelAll

#ifndef __EMSCRIPTEN__
struct Sink {
    std::string body;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * n;
    // Checked before appending, so body never grows past kMaxBody; an answer of exactly that size
    // is accepted.
    if (sink->body.size() + bytes > WebGet::kMaxBody) {
        sink->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    sink->body.append(data, bytes);
    return bytes;
}

WebResponse curlGet(const std::string& url, double timeoutSeconds, const std::atomic<bool>& cancel) {
    WebResponse r;
    http::globalInit();
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = "libcurl could not start a request";
        return r;
    }
    http::configure(c, url.c_str(), long(timeoutSeconds * 1000.0), &cancel);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
    Sink sink;
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(c);
    r.body = std::move(sink.body);
    // Tested before rc, since libcurl reports the stop made by collect only as a write error.
    if (sink.tooLarge) r.error = "the answer is larger than 1 MB";
    else if (rc == CURLE_ABORTED_BY_CALLBACK) r.error = "cancelled";
    else if (rc != CURLE_OK) r.error = curl_easy_strerror(rc);
    else if (r.status < 200 || r.status > 299) r.error = "HTTP/1.1 " + std::to_string(r.status);
    // A failed request carries no partial or error-page body, but keeps the status it got.
    if (!r.error.empty()) r.body.clear();
    return r;
}
#endif

} // namespace

struct WebGetAccess {
    static void deliver(WebRequest& r, WebResponse&& response) {
        r.response_ = std::move(response);
        // Set last, with release order: a thread that sees done_ through an acquire load also sees
        // the whole response.
        r.done_.store(true, std::memory_order_release);
    }
};

WebRequest::WebRequest(std::shared_ptr<Shared> shared, std::string url)
    : shared_(std::move(shared)), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // The lock waits for a delivery in progress, so the worker does not write into a destroyed
    // handle. Afterwards owner is null, the answer is dropped, and cancel lets the transfer end
    // early.
    std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
    shared_->cancel = true;
}

namespace {

// A worker has finished with its request: the answer goes to the handle, if it
// is still held.
void finished(const std::shared_ptr<WebRequest::Shared>& shared, WebResponse&& r) {
    {
        std::lock_guard lock(shared->mutex);
        if (shared->owner) WebGetAccess::deliver(*shared->owner, std::move(r));
    }
    // The handle's mutex is already released, so the two locks are not held together. The count
    // falls after delivery, so a request no longer counted here has its answer in place.
    std::lock_guard lock(g_mutex);
    --g_inFlight;
    g_workerEnded.notify_all();
}

#ifdef __EMSCRIPTEN__
// The browser: its fetch runs the request, and its answer arrives on the game
// thread between frames, where the worker's would have been picked up.
struct BrowserFetch {
    std::shared_ptr<WebRequest::Shared> shared;
};

void fetchEnded(emscripten_fetch_t* f) {
    // Takes back the job that browserGet allocated, so it is freed on every path out.
    std::unique_ptr<BrowserFetch> job(static_cast<BrowserFetch*>(f->userData));
    WebResponse r;
    r.status = long(f->status);
    if (job->shared->cancel) r.error = "cancelled";
    else if (f->status == 0)
        r.error = f->statusText[0] ? std::string("no answer: ") + f->statusText : "no answer (network error or timeout)";
    else if (f->status < 200 || f->status > 299) r.error = "HTTP/1.1 " + std::to_string(f->status);
    else if (f->numBytes > WebGet::kMaxBody) r.error = "the answer is larger than 1 MB";
    else r.body.assign(f->data, size_t(f->numBytes));
    // Closing frees the fetch's data, so the body must have been copied out by now.
    emscripten_fetch_close(f);
    finished(job->shared, std::move(r));
}

void browserGet(const std::shared_ptr<WebRequest::Shared>& shared, const std::shared_ptr<WebRequest>&,
                const std::string& url, double timeoutSeconds, const WebGet::Transport& transport) {
    if (transport) { // a stand-in from a test: there is no worker to run it on
        // Runs inside get(), so the handle is already done when the caller receives it.
        finished(shared, transport(url, timeoutSeconds, shared->cancel));
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = unsigned(timeoutSeconds * 1000.0);
    attr.userData = new BrowserFetch{shared};
    attr.onsuccess = &fetchEnded;
    attr.onerror = &fetchEnded;
    emscripten_fetch(&attr, url.c_str());
}
#endif

} // namespace

namespace WebGet {

std::shared_ptr<WebRequest> get(const std::string& url, double timeoutSeconds) {
    auto shared = std::make_shared<WebRequest::Shared>();
    auto request = std::make_shared<WebRequest>(shared, url);
    // Set before a worker can exist, so no lock is needed yet.
    shared->owner = request.get();
    if (!http::isHttpUrl(url)) {
        // A refused address is answered at once and never enters the in-flight count.
        WebGetAccess::deliver(*request, {0, {}, "not an http or https address"});
        return request;
    }
    // Comes before the clamp, which would let NaN through. NaN and infinity become 10 s; 0.01 is
    // raised to 0.05, which curlGet passes on as 50 ms.
    if (!std::isfinite(timeoutSeconds)) timeoutSeconds = 10;
    timeoutSeconds = std::clamp(timeoutSeconds, 0.05, 120.0);
    Transport transport;
    {
        std::lock_guard lock(g_mutex);
        transport = g_transport;
        // Counted before the worker starts: a quick one may reach finished() before get() returns
        // and would otherwise take the count below 0.
        ++g_inFlight;
        std::erase_if(g_live, [](const auto& w) { return w.expired(); });
        g_live.push_back(shared);
    }
#ifdef __EMSCRIPTEN__
    browserGet(shared, request, url, timeoutSeconds, transport);
#else
    try {
        // The worker holds shared but not request, so it does not keep the handle alive and
        // dropping the handle can cancel it. The transport is its own copy, so setTransport
        // affects only later requests.
        std::thread([shared, url, timeoutSeconds, transport = std::move(transport)] {
            finished(shared, transport ? transport(url, timeoutSeconds, shared->cancel)
                                       : curlGet(url, timeoutSeconds, shared->cancel));
        }).detach();
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(g_mutex);
            // With no thread started, finished() will not run, so the count is undone here.
            --g_inFlight;
        }
        WebGetAccess::deliver(*request, {0, {}, std::string("no worker thread: ") + e.what()});
    }
#endif
    return request;
}

void setTransport(Transport transport) {
    std::lock_guard lock(g_mutex);
    g_transport = std::move(transport);
}

int inFlight() {
    std::lock_guard lock(g_mutex);
    return g_inFlight;
}

void cancelAll(double graceSeconds) {
    std::unique_lock lock(g_mutex);
    // Requests that have already ended may be gone, so each weak pointer is locked first.
    for (auto& w : g_live)
        if (auto s = w.lock()) s->cancel = true;
    g_live.clear();
#ifdef __EMSCRIPTEN__
    // The browser's answers come between frames, never while this waits.
    (void)graceSeconds;
#else
    // Waiting releases g_mutex, which finished() needs to lower the count. When the grace time
    // runs out, this returns with the remaining workers still running; zero or less does not wait
    // at all.
    g_workerEnded.wait_for(lock, std::chrono::duration<double>(std::max(0.0, graceSeconds)),
                           [] { return g_inFlight == 0; });
#endif
}

} // namespace WebGet
} // namespace bl
