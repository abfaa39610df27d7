#pragma once
// Routines: C++20 coroutines that the world resumes once per frame after the frame
// ticks. A routine belongs to a component (Component::startRoutine) and its frame is
// destroyed, locals and all, when that component's object is deactivated or destroyed.
//
//   Routine Splash::OnStart() {
//       co_await WaitForSecondsRealtime{3};
//       SceneManager::loadScene("Vehicle Selection");
//   }
//
// A routine may co_await another routine; the caller resumes when it ends.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/Coroutine.h"

namespace bl {

struct RoutineWait {
    enum class Kind { None, Frame, Scaled, Real, Until, Child } kind = Kind::None;
    double target = 0;       // clock value to reach (Scaled, Real)
    uint64_t frame = 0;      // frame of the suspension (Frame)
    std::function<bool()> until;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> child;  // routine this one waits for
        std::coroutine_handle<promise_type> parent; // who resumes when this ends
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return bool(h_); }

    // co_await a routine inside a routine: runs it at once until it ends. The
    // awaited routine stays owned by this (temporary) object, so destroying the
    // caller destroys it too.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() const noexcept {}

private:
    Handle h_{};
};

// Wait seconds of scaled game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Wait seconds of real time, unaffected by the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume on the first frame the predicate holds (checked once a frame).
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

} // namespace bl
