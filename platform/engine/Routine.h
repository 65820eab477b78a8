#pragma once
// Timed routines: C++20 coroutines owned by a component. StartRoutine runs one to its first wait at
// once; afterwards the world resumes it between frames once its wait is over (waits count scaled game
// time, so a time scale of 0 freezes them). A routine ends when it returns, when it throws (one error
// line), when its object leaves the active hierarchy or is destroyed. Disabling the component alone
// does not stop it.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <utility>

namespace bd {

namespace detail {
double ScaledNow();      // game time of the current world
double UnscaledNow();
int64_t FrameNow();
}  // namespace detail

// A deadline is reached once the clock is within a microsecond of it: far below a frame, and above
// the rounding of the frame times summed up to it, so a wait of T ends after exactly T / dt frames.
constexpr double kDeadlineTolerance = 1e-6;
constexpr bool Reached(double now, double deadline) { return now + kDeadlineTolerance >= deadline; }

enum class WaitKind { None, Frame, ScaledTime, UnscaledTime, Until };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;
        int64_t suspendedFrame = 0;   // a routine never resumes in the frame it suspended in
        std::function<bool()> condition;
        std::exception_ptr error;
        const char* function;         // the coroutine's own signature, for error lines

        explicit promise_type(std::source_location where = std::source_location::current())
            : function(where.function_name()) {}
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    // The routine's name as its function is called ("pickbox_co").
    static std::string NameOf(const char* signature);

private:
    Handle handle_;
};

// co_await Wait(seconds): scaled game time. 0 and tiny waits resume on the next frame.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = WaitKind::ScaledTime;
        p.until = detail::ScaledNow() + seconds;
        p.suspendedFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

// co_await WaitRealtime(seconds): unscaled time, runs on while the game is paused.
struct WaitRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = WaitKind::UnscaledTime;
        p.until = detail::UnscaledNow() + seconds;
        p.suspendedFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

// co_await NextFrame(): resumes in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = WaitKind::Frame;
        p.suspendedFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

// co_await WaitUntil(cond): checked once per frame from the next frame on. Web requests and other
// asynchronous work are awaited through this (a request is done when its callback says so).
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = WaitKind::Until;
        p.condition = std::move(condition);
        p.suspendedFrame = detail::FrameNow();
    }
    void await_resume() const noexcept {}
};

}  // namespace bd
