// The engine's scheduler: timed sequences (coroutines owned by a behaviour) and
// delayed calls by name, run in their places of the frame (see Component.h).
#include <algorithm>

#include "platform/runtime/core/EngineSchedule.h"
#include "platform/runtime/core/Log.h"

namespace rt {

// ---------------------------------------------------------------------------
// [SECTION] Timed sequences and delayed calls
// ---------------------------------------------------------------------------

RoutineHandle Engine::StartRoutine(Behaviour& owner, Routine routine) {
    if (!owner.gameObject().activeInHierarchy()) {
        log::Error("A timed sequence cannot start on {}: the object is inactive (activate it first, or start "
                   "the sequence from OnEnable)",
                   owner.gameObject().Path());
        return {};
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = &owner;
    // The sequence joins the list before its first stretch runs, so StopRoutines called from its
    // own body can already find it. Resume then runs it at once, up to its first wait.
    routines.push_back(state);
    Resume(*state);
    return RoutineHandle(state);
}

// Runs one stretch, up to the next wait or the end. While running is set, StopRoutine only leaves
// a request and the frame is freed here, since a coroutine must not be destroyed while it
// executes.
void Engine::Resume(RoutineState& s) {
    if (s.finished || !s.handle) return;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (!s.handle.done()) DateWait(s.handle.promise().wait);
    if (s.handle.done() || s.stopRequested) {
        // The error lives in the promise inside the coroutine frame, so it has to be read before
        // destroy().
        if (auto error = s.handle.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (...) {
                Behaviour* b = s.owner.Get();
                ReportException(b ? &b->gameObject() : nullptr, "Timed sequence");
            }
        }
        s.finished = true;
        s.handle.destroy();
        s.handle = {};
    }
}

// Turns the length of a wait into an end time: 2 game seconds asked for at time 10 become until =
// 12. It must run once per suspension, as a second call would add the clock again.
void Engine::DateWait(WaitState& w) const {
    w.suspendedFrame = clock.frameCount;
    w.suspendedStep = fixedSteps;
    if (w.kind == WaitState::Kind::GameSeconds) w.until = clock.time + w.until;
    if (w.kind == WaitState::Kind::RealSeconds) w.until = clock.unscaledTime + w.until;
}

void Engine::StopRoutine(const RoutineHandle& routine) {
    auto s = routine.State();
    if (!s || s->finished) return;
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    // Marked first, so a destructor among the sequence's locals that stops it again returns early
    // instead of destroying the frame twice.
    s->finished = true;
    s->handle.destroy();
    s->handle = {};
}

void Engine::StopRoutines(Behaviour& owner) {
    for (auto& s : routines)
        if (!s->finished && s->owner.Get() == &owner) StopRoutine(RoutineHandle(s));
}

void Engine::RunRoutines(bool fixedPhase) {
    // Sequences started during this pass lie beyond n and wait for a later one. Such a start can
    // reallocate the list, hence the index and the shared copy.
    const size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<RoutineState> s = routines[i];
        if (s->finished || s->running || !s->handle) continue;
        if (!s->owner) {  // owner destroyed without stopping it
            StopRoutine(RoutineHandle(s));
            continue;
        }
        const WaitState& w = s->handle.promise().wait;
        bool ready = false;
        if (fixedPhase) {
            ready = w.kind == WaitState::Kind::FixedStep && fixedSteps > w.suspendedStep;
        } else if (clock.frameCount > w.suspendedFrame) {
            // Reached only in a later frame than the one the wait began in, so even a wait of 0
            // seconds lasts until the next frame.
            switch (w.kind) {
            case WaitState::Kind::None:
            case WaitState::Kind::NextFrame: ready = true; break;
            case WaitState::Kind::GameSeconds: ready = clock.time >= w.until - kTimeTolerance; break;
            case WaitState::Kind::RealSeconds: ready = clock.unscaledTime >= w.until - kTimeTolerance; break;
            case WaitState::Kind::Until: {
                Behaviour* b = s->owner.Get();
                try {
                    ready = w.condition();
                } catch (...) {
                    ReportException(b ? &b->gameObject() : nullptr, "Timed sequence condition");
                    // This frees the frame that w refers into, so w must not be read afterwards;
                    // ready is still false.
                    StopRoutine(RoutineHandle(s));
                }
                break;
            }
            case WaitState::Kind::Operation: ready = !w.operation || w.operation->IsDone(); break;
            case WaitState::Kind::FixedStep: break;
            }
        }
        if (ready) Resume(*s);
    }
    std::erase_if(routines, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

void Engine::Invoke(Behaviour& owner, const std::string& method, float delay, float repeat) {
    if (!owner.Type().FindMethod(method)) {
        log::Error("Trying to Invoke method: {}.{} couldn't be called.", owner.Type().name, method);
        return;
    }
    auto inv = std::make_unique<Invocation>();
    inv->owner = &owner;
    inv->raw = &owner;
    inv->method = method;
    // A negative delay counts as 0, and the stored frame still holds the call back until a later
    // frame.
    inv->due = clock.time + std::max(0.0f, delay);
    inv->repeat = repeat;
    inv->frame = clock.frameCount;
    invocations.push_back(std::move(inv));
}

void Engine::CancelInvoke(Behaviour& owner, const std::string* method) {
    // Entries are only marked, because a method that RunInvocations is just calling may cancel;
    // that pass erases them at its end.
    for (auto& inv : invocations)
        if (inv->raw == &owner && (!method || inv->method == *method)) inv->cancelled = true;
}

bool Engine::IsInvoking(const Behaviour& owner, const std::string* method) const {
    for (const auto& inv : invocations)
        if (!inv->cancelled && inv->raw == &owner && inv->owner && (!method || inv->method == *method)) return true;
    return false;
}

void Engine::RunInvocations() {
    const size_t n = invocations.size();
    for (size_t i = 0; i < n; ++i) {
        Invocation* inv = invocations[i].get();
        if (inv->cancelled) continue;
        Behaviour* b = inv->owner.Get();
        if (!b) {
            inv->cancelled = true;
            continue;
        }
        if (clock.frameCount <= inv->frame || clock.time < inv->due - kTimeTolerance) continue;
        // The next time counts from the due time, not the clock, so late frames cause no drift:
        // due 1.0 with repeat 0.5, run at 1.02, is next due at 1.5. A single call is marked before
        // it runs, so IsInvoking no longer counts it while its method executes.
        if (inv->repeat > 0) inv->due += inv->repeat;
        else inv->cancelled = true;
        const MethodInfo* m = b->Type().FindMethod(inv->method);
        const std::string method = inv->method;
        Guard(&b->gameObject(), method.c_str(), [&] { m->invoke(b, Value()); });
    }
    std::erase_if(invocations, [](const std::unique_ptr<Invocation>& inv) { return inv->cancelled; });

    // Destructions follow the calls, so a call due in the same pass still finds its object. The
    // index stays put after an erase, which shifts the next entry into its place.
    for (size_t i = 0; i < delayedDestroys.size();) {
        DelayedDestroy& d = delayedDestroys[i];
        if (clock.time >= d.due - kTimeTolerance) {
            if (GameObject* o = d.object.Get()) Destroy(o);
            if (Component* c = d.component.Get()) Destroy(c);
            delayedDestroys.erase(delayedDestroys.begin() + long(i));
        } else {
            ++i;
        }
    }
}

}  // namespace rt
