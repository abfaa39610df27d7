/*
 * Lets upload tests run a real HTTP client against scripted answers without leaving the machine.
 * The constructor binds and listens before it starts the worker thread, so a client may connect as
 * soon as construction ends. The worker accepts a connection, reads one whole request, takes the
 * next scripted status and replies, while the test thread looks at the results through getters
 * that share its mutex. Destruction raises a stop flag that ends both the accept loop and a
 * request held without an answer, then joins the worker before closing the listening socket.
 */
#pragma once
// A collector on this machine for analytics upload tests: a plain HTTP server on a
// free loopback port, one connection at a time.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bl::test {

// A collector on this machine that answers each POST with the next scripted status
// (200 once they run out; 0 never answers) and keeps what it received.
class LocalCollector {
public:
    explicit LocalCollector(std::vector<int> statuses) : statuses_(std::move(statuses)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and bind picks a free one; getsockname below reads back which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ADD_FAILURE() << "no local socket";
            return;
        }
        port_ = ntohs(a.sin_port);
        // Started last: the worker uses fd_, and a failed setup returns above with port 0 and no
        // thread.
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalCollector() {
        stop_ = true;
        // Not joinable when setup failed. The join comes before the close because the worker still
        // polls fd_.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    std::vector<std::pair<std::string, std::string>> received() { // content type, body
        std::lock_guard lock(m_);
        return received_;
    }
    int requests() {
        std::lock_guard lock(m_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets an idle worker notice stop_ soon.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    void handle(int c) {
        std::string req;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t length = 0;
        for (;;) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, size_t(n));
            // The length is read once, when the blank line first turns up. A request without
            // Content-Length gives atol an empty string, so its body counts as 0 bytes.
            if (headerEnd == std::string::npos && (headerEnd = req.find("\r\n\r\n")) != std::string::npos)
                length = size_t(std::atol(header(req.substr(0, headerEnd), "content-length").c_str()));
            // The 4 is the blank line's "\r\n\r\n": with headerEnd 120 and a length of 30, 154
            // bytes are needed.
            if (headerEnd != std::string::npos && req.size() >= headerEnd + 4 + length) break;
        }
        int status = 200;
        {
            std::lock_guard lock(m_);
            if (!statuses_.empty()) {
                status = statuses_.front();
                statuses_.erase(statuses_.begin());
            }
            // A refused request is counted below but its body is not kept, so received() can be
            // shorter than requests().
            if (status == 200)
                received_.emplace_back(header(req.substr(0, headerEnd), "content-type"),
                                       req.substr(headerEnd + 4, length));
            // Counted before the answer, so a test can wait for a request that gets none.
            ++requests_;
        }
        if (status == 0) {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return;
        }
        std::string answer = "HTTP/1.1 " + std::to_string(status) +
                             " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
    }
    // Looks a header up by its lower-case name and returns its value without leading spaces, or an
    // empty string. Lowering keeps the length, so positions found in the copy hold in head too.
    static std::string header(const std::string& head, const std::string& name) {
        std::string lower;
        for (char ch : head) lower += char(std::tolower(static_cast<unsigned char>(ch)));
        size_t at = lower.find("\r\n" + name + ":");
        if (at == std::string::npos) return {};
        // Skips the line break (2), the name and the colon (1).
        size_t start = at + 3 + name.size();
        size_t end = head.find("\r\n", start);
        // The last header has no line break after it; end is then npos and substr stops at the end
        // of head.
        std::string v = head.substr(start, end - start);
        while (!v.empty() && v.front() == ' ') v.erase(v.begin());
        return v;
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex m_;
    std::vector<int> statuses_;
    std::vector<std::pair<std::string, std::string>> received_;
    int requests_ = 0;
};

} // namespace bl::test
