#include "platform/runtime/core/Routine.h"

#include "platform/runtime/core/Engine.h"

namespace rt {

bool RoutineHandle::IsRunning() const { return state && !state->finished; }

namespace detail {
void StampSuspension(WaitState& w) {
    Engine& e = Engine::Current();
    w.suspendedFrame = e.time().frameCount;
    w.suspendedStep = e.FixedStepCount();
}
double GameTimeNow() { return Engine::Current().time().time; }
double RealTimeNow() { return Engine::Current().time().unscaledTime; }
}  // namespace detail

auto WaitFor(const RoutineHandle& other) -> decltype(WaitFor(std::shared_ptr<const AsyncOperation>())) {
    std::shared_ptr<const AsyncOperation> op = other.State();
    if (!op) {
        struct Done : AsyncOperation {
            bool IsDone() const override { return true; }
        };
        op = std::make_shared<Done>();
    }
    return WaitFor(std::move(op));
}

}  // namespace rt
