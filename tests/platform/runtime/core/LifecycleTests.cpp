/*
 * Checks when behaviours receive their callbacks, from creation through activation and frames to
 * destruction, and which objects searches and broadcasts reach. Each Recorder appends its label
 * and the callback's name to one shared journal. A test acts, runs frames of 0.02 s, and compares
 * what TakeJournal returns; taking also empties the journal, so each comparison covers only what
 * happened since the last one. The order of lines is therefore the main thing under test.
 */
#include <gtest/gtest.h>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"

namespace rt::test {

// These strings are what JSON content and calls by name use, so renaming one breaks the templates
// below and the tests that send messages or delay calls. The block stands outside the unnamed
// namespace because Recorder is shared with other test files.
RT_REFLECT(Recorder) {
    t.Field("label", &Recorder::label);
    t.Method("Hit", &Recorder::Hit);
    t.Method("HitWith", &Recorder::HitWith);
    t.Method("PointAt", &Recorder::PointAt);
}

namespace {

using Lines = std::vector<std::string>;

class Lifecycle : public WithRecorders {
protected:
    // A parent "p" with a child "c", each with a recorder; built as a template.
    GameObject& ParentWithChild(bool childActive, bool parentRecorderEnabled = true) {
        // The label becomes the prefix of the recorder's journal lines. Only the parent's recorder
        // can be disabled and only the child object can be inactive, which keeps the two
        // conditions apart in the tests.
        Json doc = {{"name", "P"},
                    {"components", {{{"type", "Recorder"}, {"label", "p"}, {"enabled", parentRecorderEnabled}}}},
                    {"children", {{{"name", "C"}, {"active", childActive},
                                   {"components", {{{"type", "Recorder"}, {"label", "c"}}}}}}}};
        return engine.templates().Add("PC", doc, "test");
    }
};

TEST_F(Lifecycle, CopyOfActiveTreeRunsAwakeAndEnableBeforeReturningThenStartOnFirstFrame) {
    GameObject& proto = ParentWithChild(true);
    EXPECT_TRUE(Journal().empty()) << "templates never receive callbacks";
    engine.Instantiate(proto);
    // Each object gets Awake and OnEnable together, parent before child, and both are done by the
    // time Instantiate returns. In the frame, each phase instead runs for all behaviours before
    // the next phase begins.
    EXPECT_EQ(TakeJournal(), (Lines{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
    engine.Frame(0.02);
    EXPECT_EQ(TakeJournal(), (Lines{"p.Start", "c.Start", "p.FixedUpdate", "c.FixedUpdate", "p.Update", "c.Update", "p.LateUpdate",
                                     "c.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveChildWaitsForActivationAndDisabledBehaviourStillAwakes) {
    GameObject& proto = ParentWithChild(false, false);
    GameObject* copy = engine.Instantiate(proto);
    // The parent is active with a disabled recorder, so it gets Awake but no OnEnable. The child
    // object is inactive and gets nothing at all.
    EXPECT_EQ(TakeJournal(), (Lines{"p.Awake"}));
    engine.Frame(0.02);
    EXPECT_TRUE(TakeJournal().empty());
    GameObject& child = copy->transform().GetChild(0)->gameObject();
    child.SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"c.Awake", "c.OnEnable"}));
    copy->GetComponent<Recorder>()->SetEnabled(true);
    EXPECT_EQ(TakeJournal(), (Lines{"p.OnEnable"}));
    engine.Frame(0.02);
    // The child was enabled before the parent, so it leads in every phase although it is lower in
    // the tree.
    EXPECT_EQ(TakeJournal(), (Lines{"c.Start", "p.Start", "c.FixedUpdate", "p.FixedUpdate", "c.Update", "p.Update", "c.LateUpdate",
                                     "p.LateUpdate"})) << "in the order they were enabled";
    copy->SetActive(false);
    EXPECT_EQ(TakeJournal(), (Lines{"p.OnDisable", "c.OnDisable"}));
    copy->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"p.OnEnable", "c.OnEnable"})) << "Awake and Start run once";
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsNextFrameAndDestroyedOneLivesToFrameEnd) {
    Recorder* h = Spawn(engine, "host", "h");
    GameObject* victim = &Spawn(engine, "victim", "v")->gameObject();
    // A handle that turns empty when its object is destroyed; the raw pointer could not be tested
    // for that.
    Ref<GameObject> victimRef(victim);
    engine.Frame(0.02);
    TakeJournal();

    h->onUpdate = [&](Recorder& self) {
        Spawn(engine, "made", "m");
        engine.Destroy(victim);
        self.onUpdate = nullptr;
    };
    engine.Frame(0.02);
    // The new object gets Awake and OnEnable inside the host's Update, but no Start, Update or
    // LateUpdate in this frame. The victim, destroyed before its own Update, still runs Update and
    // LateUpdate first.
    EXPECT_EQ(TakeJournal(), (Lines{"h.FixedUpdate", "v.FixedUpdate", "h.Update", "m.Awake", "m.OnEnable", "v.Update", "h.LateUpdate",
                                     "v.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
    EXPECT_FALSE(victimRef) << "handles are empty after the end-of-frame destruction";
    engine.Frame(0.02);
    EXPECT_EQ(TakeJournal(), (Lines{"m.Start", "h.FixedUpdate", "m.FixedUpdate", "h.Update", "m.Update", "h.LateUpdate", "m.LateUpdate"}));
}

TEST_F(Lifecycle, DelayedDestroyFollowsGameTime) {
    GameObject* o = engine.CreateObject("o");
    o->AddComponent<Recorder>();
    Ref<GameObject> ref(o);
    engine.Destroy(o, 0.5f);
    engine.time().SetScale(0);
    // 50 frames are 1 s of unscaled time, twice the delay.
    for (int i = 0; i < 50; ++i) engine.Frame(0.02);
    EXPECT_TRUE(ref) << "time scale 0 holds a delayed destruction";
    engine.time().SetScale(1);
    // 24 frames make 0.48 s, just short of the delay; the single frame after them reaches 0.50 s.
    for (int i = 0; i < 24; ++i) engine.Frame(0.02);
    EXPECT_TRUE(ref);
    engine.Frame(0.02);
    EXPECT_FALSE(ref) << "destroyed at the end of the frame in which 0.5 s of game time passed";
}

TEST_F(Lifecycle, ComponentsAreFoundWithTheInactiveFilter) {
    GameObject& proto = ParentWithChild(false);
    GameObject* copy = engine.Instantiate(proto);
    Recorder* parentRec = copy->GetComponent<Recorder>();
    GameObject& child = copy->transform().GetChild(0)->gameObject();
    // The object itself is part of the search. By default inactive objects are left out, so only
    // the parent's recorder counts; passing true adds the child's.
    EXPECT_EQ(copy->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(copy->GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(child.GetComponentInParent<Recorder>(), parentRec) << "the inactive child itself is skipped";
    EXPECT_EQ(child.GetComponentInParent<Recorder>(true), child.GetComponent<Recorder>());
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), parentRec);
    copy->SetActive(false);
    // With the copy switched off no active object has a Recorder, and the default search gives
    // null.
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<Recorder>(true), nullptr);
}

TEST_F(Lifecycle, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    Recorder* r = Spawn(engine, "Thrower", "a");
    Spawn(engine, "b", "b");
    TakeJournal();
    r->onUpdate = [](Recorder&) {
        // Going through an empty handle throws instead of touching a null pointer, which makes it
        // a handy failure inside a callback.
        Ref<GameObject> missing;
        missing->SetActive(true);
    };
    LogCapture log;
    engine.Frame(0.02);
    EXPECT_TRUE(log.Contains("Update in Thrower")) << "the error names the object";
    // The recorder writes its line before it runs onUpdate, so a.Update is present. The throw ends
    // only that one callback: b still updates, and a still gets its LateUpdate.
    EXPECT_EQ(TakeJournal(), (Lines{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                     "b.LateUpdate"}));
}

TEST_F(Lifecycle, ApplicationPauseReachesBehavioursOfActiveObjectsOncePerChange) {
    Spawn(engine, "a", "a");
    Spawn(engine, "off", "off")->gameObject().SetActive(false);
    TakeJournal();
    engine.SetApplicationPaused(true);
    // Repeats the current state, so it must add no second Pause.
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(false);
    // The inactive object contributes no line, neither for the pause nor for the resume.
    EXPECT_EQ(TakeJournal(), (Lines{"a.Pause", "a.Resume"}));
}

}  // namespace
}  // namespace rt::test
