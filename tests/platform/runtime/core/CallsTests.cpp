/*
 * Exercises the ways code and content call a method without naming it at compile time: messages
 * and delayed calls by method name, typed events with subscribed handlers, and hook events bound
 * in JSON. The fixture gives a host object a Recorder, whose hits counter shows how often and with
 * what argument it was reached. Delayed calls advance only through engine.Frame, in steps of 0.02
 * s. Hook events are read, then resolved with ResolveDeferred, and only then invoked; errors in
 * their content must surface in the first two steps.
 */
#include <gtest/gtest.h>

#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"

namespace rt::test {
namespace {

class Calls : public ::testing::Test {
protected:
    void SetUp() override {
        // Calls by name and JSON bindings look up classes such as Recorder and GameObject by their
        // names, so the types are registered before a test uses them.
        RegisterCoreTypes();
        Recorder::StaticType();
        // The journal is shared by all recorders and outlives a test, so lines left by an earlier
        // one are dropped before the host is made.
        Journal().clear();
        host = engine.CreateObject("host");
        rec = host->AddComponent<Recorder>();
    }
    Engine engine;
    GameObject* host = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(Calls, MessagesReachEveryReceiverAndAMissingRequiredOneIsAnError) {
    Recorder* second = host->AddComponent<Recorder>();
    second->SetEnabled(false);  // disabled behaviours still receive messages
    LogCapture log;
    // HitWith adds its argument to hits and Hit adds one, so the counter goes to 3 and then to 4.
    host->SendMessage("HitWith", 3);
    EXPECT_EQ(rec->hits, 3);
    EXPECT_EQ(second->hits, 3);
    host->SendMessage("Hit", 7);  // a method without argument ignores the one given
    EXPECT_EQ(rec->hits, 4);
    EXPECT_EQ(log.Errors(), 0u);

    // The third argument says whether a receiver is required; the call below shows that it is by
    // default.
    host->SendMessage("Nobody", {}, false);
    EXPECT_EQ(log.Errors(), 0u) << "no receiver is fine when none is required";
    host->SendMessage("Nobody");
    EXPECT_TRUE(log.Contains("SendMessage Nobody has no receiver!"));

    host->SetActive(false);
    host->SendMessage("Hit");
    EXPECT_EQ(rec->hits, 4) << "inactive objects get no messages";
}

TEST_F(Calls, DelayedCallsByNameFollowGameTimeAndCanBeCancelled) {
    rec->Invoke("Hit", 0.1f);
    EXPECT_TRUE(rec->IsInvoking("Hit"));
    // The 20 frames that follow cover 0.4 s of unscaled time, four times the delay, yet game time
    // stands still and the call stays pending.
    engine.time().SetScale(0);
    for (int i = 0; i < 20; ++i) engine.Frame(0.02);
    EXPECT_EQ(rec->hits, 0) << "time scale 0 holds delayed calls";
    engine.time().SetScale(1);
    for (int i = 0; i < 5; ++i) engine.Frame(0.02);
    EXPECT_EQ(rec->hits, 1);
    EXPECT_FALSE(rec->IsInvoking("Hit"));

    rec->Invoke("Hit", 0.1f);
    rec->CancelInvoke("Hit");
    // Ten frames are 0.2 s, twice the delay, so a call that survived the cancel would have raised
    // hits.
    for (int i = 0; i < 10; ++i) engine.Frame(0.02);
    EXPECT_EQ(rec->hits, 1);

    // Game time is 0.30 here, after 5 and 10 running frames. The calls fall due at 0.30, 0.40 and
    // so on to 0.80, which makes six; the first is served by the frame at 0.32. Counting intervals
    // from 0.32 instead would fit only five into the 25 frames.
    rec->InvokeRepeating("Hit", 0.0f, 0.1f);
    for (int i = 0; i < 25; ++i) engine.Frame(0.02);
    EXPECT_EQ(rec->hits, 1 + 6) << "at 0.32, then every 0.1 s up to 0.8";
    rec->CancelInvoke();
    // Without a name this asks about any pending call.
    EXPECT_FALSE(rec->IsInvoking());

    LogCapture log;
    // The error is expected at once: no frame runs before the check, so a wrong name is reported
    // by Invoke itself and not when the delay ends.
    rec->Invoke("NoSuchMethod", 0.1f);
    EXPECT_TRUE(log.Contains("Trying to Invoke method: Recorder.NoSuchMethod couldn't be called."));
}

TEST_F(Calls, DelayedCallsEndWithTheirBehaviour) {
    rec->Invoke("Hit", 0.05f);
    // The host goes at the end of the first frame, at 0.02 s, before the call is due at 0.05 s.
    // Hit writes to the journal too, so a late call would put a line after OnDestroy.
    engine.Destroy(host);
    for (int i = 0; i < 10; ++i) engine.Frame(0.02);
    EXPECT_EQ(TakeJournal().back(), "r.OnDestroy");
}

TEST(GameEvents, HandlersRunInOrderAndMayUnsubscribeDuringARaise) {
    Event<int> event;
    std::vector<std::string> calls;
    uint64_t second = 0;
    event.Subscribe([&](int v) { calls.push_back("first " + std::to_string(v)); });
    // The handler captures second by reference, because its id is known only once Subscribe has
    // returned.
    second = event.Subscribe([&](int) {
        calls.push_back("second");
        event.Unsubscribe(second);  // itself
    });
    uint64_t third = event.Subscribe([&](int) { calls.push_back("third"); });
    event.Subscribe([&](int) {
        calls.push_back("fourth");
        // A handler added during a raise is first called in the next one, so \"added\" is absent
        // from the first list and appears once in the second, although the second raise adds
        // another.
        event.Subscribe([&](int) { calls.push_back("added"); });
    });
    // A handler that removes a later one: the later one is not called.
    struct Remover {
        Event<int>* e;
        uint64_t victim;
        void Handle(int) { e->Unsubscribe(victim); }
    };
    Event<int> other;
    std::vector<int> got;
    uint64_t victim = 0;
    Remover remover{&other, 0};
    // Subscribed first so that it runs before its victim, whose id can be filled in only after the
    // second Subscribe. A method handler is later removed by its object and method, not by an id.
    other.Subscribe(&remover, &Remover::Handle);
    victim = other.Subscribe([&](int v) { got.push_back(v); });
    remover.victim = victim;

    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second", "third", "fourth"}));
    calls.clear();
    event.Unsubscribe(third);
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "fourth", "added"}));

    other.Raise(5);
    EXPECT_TRUE(got.empty()) << "a handler removed earlier in the raise is not called";
    other.Unsubscribe(&remover, &Remover::Handle);
    // Both are gone: the victim was removed during the raise, the remover just above.
    EXPECT_EQ(other.Count(), 0u);
}

TEST_F(Calls, HookEventKeepsDesignTimeCallsWhenListenersAreRemoved) {
    HookEvent hook;
    ReadContext ctx;
    ctx.source = "test";
    GameObject* target = engine.CreateObject("Target");
    Recorder* t = target->AddComponent<Recorder>();
    // Answers every path with the same object, since this test is not about the lookup.
    ctx.findObject = [&](std::string_view) { return target; };
    ASSERT_TRUE(FieldCodec<HookEvent>::Read(
        hook, Json::parse(R"([{"target": "Target", "component": "Recorder", "method": "HitWith", "argument": 2},
                              {"target": "Target", "component": "GameObject", "method": "SetActive", "argument": true}])"),
        ctx));
    // Reading leaves the bindings to be resolved until objects can be looked up; this must run
    // before Invoke.
    ctx.ResolveDeferred();
    int runtime = 0;
    hook.AddListener([&](const Value&) { ++runtime; });
    hook.Invoke(engine);
    // The JSON call passes 2 to HitWith, so each Invoke adds 2: hits is 2 here and 4 after the
    // second one.
    EXPECT_EQ(t->hits, 2);
    EXPECT_EQ(runtime, 1);
    hook.RemoveAllListeners();
    hook.Invoke(engine);
    EXPECT_EQ(t->hits, 4) << "design-time calls stay";
    EXPECT_EQ(runtime, 1);

}

// A broken binding is found when the file loads, with the file and the path, not
// on the first click; a member of the wrong type is no library exception.
TEST_F(Calls, BrokenHookEventCallsAreContentErrorsAtLoad) {
    GameObject* target = engine.CreateObject("Target");
    target->AddComponent<Recorder>();
    // The expected text starts with the source name and the index of the call, so the place in the
    // content is checked along with the reason.
    struct Case {
        const char* calls;
        const char* expected;
    };
    const Case cases[] = {
        {R"([{"target": "Target", "component": "Recorder", "method": "Nope"}])", "scene.json: [0]: Recorder has no method \"Nope\""},
        {R"([{"target": "Target", "component": 5, "method": "Hit"}])", "scene.json: [0].component: expected a component class name"},
        {R"([{"target": "Target", "component": "GameObject", "method": "Destroy"}])", "scene.json: [0]: GameObject has no method"},
        {R"([{"target": "Target", "method": "Nope"}])", "scene.json: [0].target: Target has no component with the method \"Nope\""},
    };
    for (const Case& c : cases) {
        HookEvent hook;
        ReadContext strict;
        strict.source = "scene.json";
        strict.findObject = [&](std::string_view) { return target; };
        // Covers both steps, since a fault may show while reading or only when the target is
        // resolved. A case that is wrongly accepted is recorded without ending the test, so the
        // remaining cases still run.
        try {
            FieldCodec<HookEvent>::Read(hook, Json::parse(c.calls), strict);
            strict.ResolveDeferred();
            ADD_FAILURE() << c.calls << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // With no component named, the method is looked for on the target: Hit is found on its
    // Recorder and SetActive on the GameObject itself.
    HookEvent fine;
    ReadContext strict;
    strict.source = "scene.json";
    strict.findObject = [&](std::string_view) { return target; };
    EXPECT_NO_THROW({
        FieldCodec<HookEvent>::Read(fine, Json::parse(R"([{"target": "Target", "method": "Hit"},
                                                           {"target": "Target", "method": "SetActive", "argument": true}])"),
                                    strict);
        strict.ResolveDeferred();
    });
}

TEST_F(Calls, HookEventCallsPassObjectsAndReachAComponentByClass) {
    // Content as a panel template writes it: the panel itself as the argument, and
    // a manager of the scene reached by its class.
    HookEvent hook;
    ReadContext ctx;
    ctx.source = "panel.json";
    GameObject* panel = engine.CreateObject("Panel");
    ctx.findObject = [&](std::string_view path) { return path == "Panel" ? panel : nullptr; };
    ASSERT_TRUE(FieldCodec<HookEvent>::Read(
        hook, Json::parse(R"([{"component": "Recorder", "method": "PointAt", "argument": {"object": "Panel"}}])"), ctx));
    ctx.ResolveDeferred();
    // Writing gives back the JSON that was read, so the object argument keeps its path even after
    // it was resolved to a pointer.
    EXPECT_EQ(FieldCodec<HookEvent>::Write(hook),
              Json::parse(R"([{"component": "Recorder", "method": "PointAt", "argument": {"object": "Panel"}}])"));
    hook.Invoke(engine);
    EXPECT_EQ(rec->pointedAt.Get(), panel) << "the first active object with a Recorder";
    // The hook is not read again. With the host inactive the same binding has to reach the new
    // Recorder, so the receiver is searched for on each Invoke and not kept from the first.
    host->SetActive(false);
    GameObject* other = engine.CreateObject("Other");
    Recorder* second = other->AddComponent<Recorder>();
    hook.Invoke(engine);
    EXPECT_EQ(second->pointedAt.Get(), panel) << "found when invoked, among active objects";

    ReadContext strict;
    strict.source = "panel.json";
    strict.findObject = [](std::string_view) -> GameObject* { return nullptr; };
    EXPECT_THROW(
        {
            FieldCodec<HookEvent>::Read(
                hook, Json::parse(R"([{"component": "Recorder", "method": "PointAt", "argument": {"object": "Gone"}}])"),
                strict);
            strict.ResolveDeferred();
        },
        ContentError)
        << "an object argument that is not there is bad content";
}

}  // namespace
}  // namespace rt::test
