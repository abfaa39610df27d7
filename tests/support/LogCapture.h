/*
 * Passes the object's own address to the log as sink context, appends each line received to one
 * vector, and lets the queries read that vector in arrival order, even after stopping.
 */
#pragma once
// Collects the developer log's lines while started, so a test can check the exact
// lines the game wrote.
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"

namespace bl::test {

class LogCapture {
public:
    ~LogCapture() { stop(); }

    void start() {
        log::setSink([](log::Level, std::string_view line, void* self) {
            // Copies the text, so the stored line doesn't depend on the view's buffer.
            static_cast<LogCapture*>(self)->lines_.emplace_back(line);
        }, this);
        started_ = true;
    }
    void stop() {
        // A capture that never started leaves the current sink alone.
        if (started_) log::setSink(nullptr, nullptr);
        started_ = false;
    }

    void clear() { lines_.clear(); }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    bool has(const std::string& line) const {
        for (auto& l : lines_)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> startingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        // Searching from position 0 only matches at the start: "ab" finds "abc" but not "cab".
        for (auto& l : lines_)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

private:
    std::vector<std::string> lines_;
    bool started_ = false;
};

} // namespace bl::test
