// Timed sequences: C++20 coroutines owned by a behaviour and resumed by the engine
// on the main thread. A sequence suspends itself with co_await on one of the waits
// below, or on any AsyncOperation (an HTTP request, a scene load, another sequence).
//
//   rt::Routine Blink() {
//       co_await rt::WaitForSeconds(0.5f);
//       light->SetEnabled(false);
//   }
//   StartRoutine(Blink());
//
// GCC 12 destroys a capturing lambda twice when the lambda is a temporary inside a
// co_await expression: bind it to a named std::function first, then pass that to
// WaitUntil.
#pragma once

#include "platform/runtime/core/Coroutine.h"
#include <exception>
#include <functional>
#include <memory>

#include "platform/runtime/core/Handle.h"

namespace rt {

class Behaviour;

// Anything a sequence can wait for. Polled once per frame until done.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool IsDone() const = 0;
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

struct WaitState {
    enum class Kind { None, GameSeconds, RealSeconds, NextFrame, FixedStep, Until, Operation };
    Kind kind = Kind::None;
    // Seconds to wait when the wait is made; the game or real time at which it ends
    // once the engine has taken it (when the sequence suspends).
    double until = 0;
    std::function<bool()> condition;
    std::shared_ptr<const AsyncOperation> operation;
    long long suspendedFrame = 0;
    long long suspendedStep = 0;
};

struct RoutineState;

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle) handle.destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) handle.destroy();
    }
    Handle Release() { return std::exchange(handle, {}); }

private:
    Handle handle;
};

// A running sequence, as seen by its starter. Empty handles are allowed.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return state != nullptr; }
    std::shared_ptr<RoutineState> State() const { return state; }

private:
    std::shared_ptr<RoutineState> state;
};

// What co_await takes: the wait is handed to the suspending sequence's promise, and
// the engine that resumed the sequence dates it by its own clock when it suspends.
struct Wait {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(state); }
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time; frozen while the time scale is 0.
Wait WaitForSeconds(float seconds);
// Waits `seconds` of real time, whatever the time scale.
Wait WaitForRealSeconds(float seconds);
// Resumes in the next frame's sequence phase.
Wait NextFrame();
// Resumes after the next physics step.
Wait WaitForFixedStep();
// Resumes in the first frame in which `condition` holds (checked once per frame).
Wait WaitUntil(std::function<bool()> condition);
// Resumes once the operation is done.
Wait WaitFor(std::shared_ptr<const AsyncOperation> op);
// Waits until another sequence has ended.
Wait WaitFor(const RoutineHandle& other);

template <typename Op, typename = std::enable_if_t<std::is_base_of_v<AsyncOperation, Op>>>
inline Wait operator co_await(const std::shared_ptr<Op>& op) {
    return WaitFor(std::shared_ptr<const AsyncOperation>(op));
}
inline Wait operator co_await(const RoutineHandle& other) { return WaitFor(other); }

}  // namespace rt

namespace rt {

// The engine's record of one running sequence.
struct RoutineState : AsyncOperation {
    Routine::Handle handle;
    Ref<Behaviour> owner;
    bool running = false;        // inside resume()
    bool finished = false;
    bool stopRequested = false;  // stopped while running; ends at its next suspension
    bool IsDone() const override { return finished; }
};

}  // namespace rt
