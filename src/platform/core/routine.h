// Routines: C++20 coroutines owned by a component, resumed by the frame loop.
//
//   Routine Typewriter::Type() {
//       for (char32_t c : glyphs) { label->Append(c); co_await EndOfFrame(); co_await EndOfFrame(); }
//   }
//   StartRoutine(Type());
//
// A routine runs at once up to its first wait. Waits:
//   EndOfFrame()  resumes at the end of the current frame (after drawing), or of the next
//                 frame when it is awaited during the end-of-frame phase itself;
//   NextFrame()   resumes in the routine phase of the next frame;
//   Seconds(s)    resumes in the first routine phase, from the next frame on, at which
//                 game time has advanced by s;
//   Until(pred)   resumes in the first routine phase in which pred() is true (checked from
//                 the frame it was awaited in);
//   Done(op)      Until(op is done), for fetches, scene loads and the like.
// Deactivating or removing the owner's object stops its routines.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/std_compat.h"

namespace sb {

enum class WaitKind { None, EndOfFrame, NextFrame, Seconds, Until };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    double untilTime = 0;          // Seconds: game time to reach
    std::int64_t sinceFrame = 0;   // the frame in which the wait began
    std::function<bool()> predicate;  // Until
};

class Routine {
public:
    struct promise_type {
        WaitSpec wait;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(coroutine_handle<promise_type>::from_promise(*this));
        }
        suspend_always initial_suspend() noexcept { return {}; }
        suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

private:
    Handle handle_{};
};

// The awaitables. Each records what it waits for in the routine's promise; the
// scheduler reads it after the routine suspends.
struct WaitAwaiter {
    WaitSpec spec;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

WaitAwaiter EndOfFrame();
WaitAwaiter NextFrame();
WaitAwaiter Seconds(double seconds);
WaitAwaiter Until(std::function<bool()> predicate);

// Waits until op->isDone() (a fetch, a scene load...). The wait shares ownership of op.
template <class Op>
WaitAwaiter Done(std::shared_ptr<Op> op) {
    return Until([op = std::move(op)] { return !op || op->isDone(); });
}

// Identifies a started routine, for StopRoutine.
using RoutineId = std::uint64_t;

}  // namespace sb
