/*
 * Fills in the values that co_await hands to the engine: the functions pick a wait kind and store
 * its seconds, condition or operation, and nothing here reads a clock or suspends.
 */
#include "platform/runtime/core/Routine.h"

#include <memory>

namespace rt {

bool RoutineHandle::IsRunning() const { return state && !state->finished; }

Wait WaitForSeconds(float seconds) {
    Wait w;
    w.state.kind = WaitState::Kind::GameSeconds;
    w.state.until = seconds;
    return w;
}

Wait WaitForRealSeconds(float seconds) {
    Wait w;
    w.state.kind = WaitState::Kind::RealSeconds;
    w.state.until = seconds;
    return w;
}

Wait NextFrame() {
    Wait w;
    w.state.kind = WaitState::Kind::NextFrame;
    return w;
}

Wait WaitForFixedStep() {
    Wait w;
    w.state.kind = WaitState::Kind::FixedStep;
    return w;
}

Wait WaitUntil(std::function<bool()> condition) {
    Wait w;
    w.state.kind = WaitState::Kind::Until;
    w.state.condition = std::move(condition);
    return w;
}

Wait WaitFor(std::shared_ptr<const AsyncOperation> op) {
    Wait w;
    w.state.kind = WaitState::Kind::Operation;
    w.state.operation = std::move(op);
    return w;
}

Wait WaitFor(const RoutineHandle& other) {
    std::shared_ptr<const AsyncOperation> op = other.State();
    // An empty handle has no sequence to end, so an operation that reports done at once takes its
    // place; the awaiting sequence still suspends, because Wait::await_ready returns false.
    if (!op) {
        struct Done : AsyncOperation {
            bool IsDone() const override { return true; }
        };
        op = std::make_shared<Done>();
    }
    return WaitFor(std::move(op));
}

}  // namespace rt
