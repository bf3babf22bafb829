/*
 * Runs coroutines on a behaviour through whole engine frames and checks when each one starts,
 * resumes, ends or is refused. The coroutine functions write their progress into ints that belong
 * to the test body, so a test drives some frames and then reads its own locals. The fixture gives
 * every test a fresh engine, one host object and one recorder on it, and the sequences run on that
 * recorder.
 */
#include <gtest/gtest.h>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"

namespace rt::test {
namespace {

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        Journal().clear();
        host = engine.CreateObject("host");
        rec = host->AddComponent<Recorder>();
    }
    // Runs frames of 0.02 s until `seconds` of real time have passed.
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame, so a quotient that lands just
        // under a whole number loses no frame: 0.98 / 0.02 gives 49 frames, 1.02 / 0.02 gives 51.
        for (int i = 0, n = int(seconds / 0.02 + 0.5); i < n; ++i) engine.Frame(0.02);
    }
    Engine engine;
    GameObject* host = nullptr;
    Recorder* rec = nullptr;
};

// A reference parameter stays a reference inside the coroutine, so the int behind stage must live
// until the sequence ends or is stopped.
Routine Waits(float seconds, int& stage) {
    stage = 1;
    co_await WaitForSeconds(seconds);
    stage = 2;
}

TEST_F(Sequences, FirstStepRunsAtOnceAndGameSecondsFollowTheTimeScale) {
    struct Case {
        float scale;
        double runFor;
        int stageAfter;
    };
    // The run times stay one frame clear of the deadline, so rounding in the summed time cannot
    // decide the result: 49 or 51 frames at full speed give 0.98 or 1.02 s of game time, 99 or 101
    // at half speed give 0.99 or 1.01 s.
    const Case cases[] = {
        {1.0f, 0.98, 1}, {1.0f, 1.02, 2},   // 1 s of game time
        {0.5f, 1.98, 1}, {0.5f, 2.02, 2},   // half speed: 2 s of real time
        {0.0f, 10.0, 1},                    // frozen
    };
    for (const Case& c : cases) {
        int stage = 0;
        engine.time().SetScale(c.scale);
        rec->StartRoutine(Waits(1.0f, stage));
        EXPECT_EQ(stage, 1) << "the first step runs inside StartRoutine";
        Run(c.runFor);
        EXPECT_EQ(stage, c.stageAfter) << "scale " << c.scale << " after " << c.runFor << " s";
        // Cases that end at stage 1 leave a sequence waiting with a reference to this pass's
        // stage. It has to stop before that variable goes out of scope and the next case runs
        // frames.
        rec->StopAllRoutines();
    }
}

Routine RealWait(int& stage) {
    co_await WaitForRealSeconds(0.5f);
    stage = 1;
}

TEST_F(Sequences, RealSecondsIgnoreTheTimeScale) {
    int stage = 0;
    engine.time().SetScale(0);
    rec->StartRoutine(RealWait(stage));
    Run(0.52);
    EXPECT_EQ(stage, 1);
}

// Has no end of its own, so it counts resumptions until something outside stops it.
Routine Counter(int& frames) {
    for (;;) {
        ++frames;
        co_await NextFrame();
    }
}

TEST_F(Sequences, DeactivationStopsSequencesAndDisablingDoesNot) {
    int frames = 0;
    rec->StartRoutine(Counter(frames));
    Run(0.1);
    // 0.1 s is 5 frames, so 1 + 5 = 6 here and 6 + 5 = 11 after the next run.
    EXPECT_EQ(frames, 6) << "one step at start, then one per frame";
    rec->SetEnabled(false);
    Run(0.1);
    EXPECT_EQ(frames, 11) << "a disabled behaviour's sequences go on";
    host->SetActive(false);
    Run(0.1);
    EXPECT_EQ(frames, 11);
    host->SetActive(true);
    Run(0.1);
    EXPECT_EQ(frames, 11) << "reactivation does not restart a stopped sequence";
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsRefused) {
    int frames = 0;
    host->SetActive(false);
    LogCapture log;
    RoutineHandle h = rec->StartRoutine(Counter(frames));
    EXPECT_FALSE(h);
    // The first step normally runs inside StartRoutine, so a count of 0 shows the body was not
    // entered at all.
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(log.Errors(), 1u);
}

Routine FixedSteps(int& steps) {
    for (int i = 0; i < 3; ++i) {
        co_await WaitForFixedStep();
        ++steps;
    }
}

TEST_F(Sequences, FixedStepWaitsResumeOncePerPhysicsStepAndNeverAtScaleZero) {
    int steps = 0;
    rec->StartRoutine(FixedSteps(steps));
    engine.Frame(0.04);  // two steps in one frame
    EXPECT_EQ(steps, 2);
    // One of the three waits is still open, so a step taken at scale 0 would show as steps == 3.
    engine.time().SetScale(0);
    engine.Frame(0.04);
    EXPECT_EQ(steps, 2);
}

struct Flag : AsyncOperation {
    bool done = false;
    bool IsDone() const override { return done; }
};

// Takes the pointer by value so that the coroutine shares ownership of the operation across its
// waits.
Routine AwaitOp(std::shared_ptr<Flag> op, int& stage) {
    co_await op;
    stage = 1;
    // Kept in a named variable: GCC 12 destroys a capturing lambda temporary
    // twice when it is built inside a co_await expression.
    std::function<bool()> cleared = [op] { return !op->done; };
    co_await WaitUntil(cleared);
    stage = 2;
}

TEST_F(Sequences, OperationsAndConditionsAreWaitedFor) {
    auto op = std::make_shared<Flag>();
    int stage = 0;
    rec->StartRoutine(AwaitOp(op, stage));
    Run(0.1);
    EXPECT_EQ(stage, 0);
    op->done = true;
    engine.Frame(0.02);
    EXPECT_EQ(stage, 1);
    // The second wait has the opposite condition, so it ends when the flag is lowered again.
    op->done = false;
    engine.Frame(0.02);
    EXPECT_EQ(stage, 2);
}

Routine Child(int& stage) {
    co_await WaitForSeconds(0.1f);
    stage = 1;
}
// Starts the child from within its own first step and waits on the returned handle, so both
// sequences run on the same behaviour.
Routine Parent(Behaviour& b, int& stage, int& parentStage) {
    co_await b.StartRoutine(Child(stage));
    parentStage = 1;
}

TEST_F(Sequences, ASequenceCanWaitForAnother) {
    int stage = 0, parentStage = 0;
    rec->StartRoutine(Parent(*rec, stage, parentStage));
    // 3 frames make 0.06 s, short of the child's 0.1 s; the 5 that follow bring it to 0.16 s.
    Run(0.06);
    EXPECT_EQ(parentStage, 0);
    Run(0.1);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(parentStage, 1);
}

Routine Throws() {
    // Waiting first makes the exception come out of a later frame and not out of StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Sequences, AnExceptionEndsOnlyThatSequence) {
    int frames = 0;
    LogCapture log;
    RoutineHandle bad = rec->StartRoutine(Throws());
    RoutineHandle good = rec->StartRoutine(Counter(frames));
    Run(0.06);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
}  // namespace rt::test
