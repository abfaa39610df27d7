#pragma once
// A list of callbacks that components subscribe to and leave: the owner raises it,
// subscribers keep the id they were given to leave again (typically on enable and
// disable). Raising walks a copy, so a callback may subscribe or leave on the way.
#include <functional>
#include <utility>
#include <vector>

namespace bl {

template <typename... A> class Signal {
public:
    using Fn = std::function<void(A...)>;

    int add(Fn fn) {
        slots_.emplace_back(next_, std::move(fn));
        return next_++;
    }
    void remove(int id) {
        std::erase_if(slots_, [id](const auto& s) { return s.first == id; });
    }
    void clear() { slots_.clear(); }
    size_t size() const { return slots_.size(); }

    void operator()(A... args) const {
        auto copy = slots_;
        for (auto& [id, fn] : copy) {
            bool still = false;
            for (auto& s : slots_) still = still || s.first == id;
            if (still && fn) fn(args...);
        }
    }

private:
    std::vector<std::pair<int, Fn>> slots_;
    int next_ = 1;
};

} // namespace bl
