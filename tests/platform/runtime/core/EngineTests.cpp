// The engine as a whole: the order of one frame's callbacks and hooks, the
// main-thread queue fed from several threads, and systems that must be added.
#include <gtest/gtest.h>

#include <thread>

#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"

namespace rt::test {
namespace {

using Lines = std::vector<std::string>;

// A backend that journals the frame hooks it receives.
struct JournalSystem : EngineSystem {
    // The \"system.\" prefix keeps these lines apart from the label and callback lines that
    // recorders write to the same journal.
    void PollInput() override { Journal().push_back("system.PollInput"); }
    void FixedStep(float) override { Journal().push_back("system.FixedStep"); }
    void Render() override { Journal().push_back("system.Render"); }
    void EndFrame() override { Journal().push_back("system.EndFrame"); }
};

// The coroutine holds the recorder by reference across the wait, so the recorder must still exist
// when it resumes. Here it is started on that same recorder.
Routine AfterFixedStep(Recorder& r) {
    co_await WaitForFixedStep();
    r.Note("sequence.fixed");
}
Routine AfterAFrame(Recorder& r) {
    co_await NextFrame();
    r.Note("sequence.frame");
}

using EngineFrame = WithRecorders;

// Sets up one of each kind of work, runs a single frame and compares the whole journal, so a
// missing, extra or moved line fails the test.
TEST_F(EngineFrame, OneFrameRunsEveryCallbackAndHookInTheDocumentedOrder) {
    engine.AddSystem(std::make_unique<JournalSystem>());
    Recorder* r = Spawn(engine, "R", "r");
    Recorder* d = Spawn(engine, "D", "d");
    // Uses up the Start calls of R and D, so that only N, spawned after it, has one in the
    // measured frame.
    engine.Frame(0.02);
    // Between frames: a posted task, a new behaviour, sequences, a delayed call, and a
    // destruction asked for during Update.
    engine.mainThread().Post([] { Journal().push_back("queue"); });
    Spawn(engine, "N", "n");
    r->StartRoutine(AfterFixedStep(*r));
    r->StartRoutine(AfterAFrame(*r));
    // A delay of 0 still waits for the frame: the call runs after the Update calls and resumed
    // sequences, before LateUpdate.
    r->Invoke("Hit", 0);
    // R updates before D, so D is marked for destruction before its own Update. It still gets
    // Update and LateUpdate, and goes only after Render.
    r->onUpdate = [d](Recorder& self) { self.Destroy(&d->gameObject()); };
    // Drops the lines of the first frame and those written when N was spawned.
    TakeJournal();

    engine.Frame(0.02);  // exactly one fixed step
    EXPECT_EQ(TakeJournal(), (Lines{"queue",
                                    "system.PollInput",
                                    "n.Start",
                                    "r.FixedUpdate", "d.FixedUpdate", "n.FixedUpdate",
                                    "system.FixedStep",
                                    "r.sequence.fixed",
                                    "r.Update", "d.Update", "n.Update",
                                    "r.sequence.frame",
                                    "r.Hit",
                                    "r.LateUpdate", "d.LateUpdate", "n.LateUpdate",
                                    "system.Render",
                                    "d.OnDisable", "d.OnDestroy",
                                    "system.EndFrame"}));
}

TEST_F(EngineFrame, WorkPostedFromFourThreadsRunsOnTheMainThreadAtTheNextFrameInOrderPerThread) {
    constexpr int kThreads = 4, kEach = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    // Needs no lock, because the tasks that write to it all run on one thread, inside Frame.
    std::vector<std::pair<int, int>> ran;  // (thread, sequence number), touched only by the tasks
    bool allOnMain = true;
    MainThreadQueue& queue = engine.mainThread();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The thread index and the number are copied into each task; the loop variables are
            // gone or changed by the time it runs.
            for (int i = 0; i < kEach; ++i)
                queue.Post([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    ran.emplace_back(t, i);
                });
        });
    // All posting must be over before the counts are read; only then is Pending exactly 4 * 500 =
    // 2000.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next frame";
    EXPECT_EQ(queue.Pending(), size_t(kThreads * kEach));

    engine.Frame(0.02);
    EXPECT_TRUE(allOnMain);
    ASSERT_EQ(ran.size(), size_t(kThreads * kEach));
    // Holds the number each thread's next task must carry. Tasks of different threads may
    // interleave freely, but within one thread they must come as 0, 1, 2 and so on.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : ran) EXPECT_EQ(i, next[size_t(t)]++) << "thread " << t << " out of order";

    // Work posted by a task waits for the frame after.
    queue.Post([&] { queue.Post([&] { ran.emplace_back(-1, 0); }); });
    engine.Frame(0.02);
    EXPECT_EQ(ran.size(), size_t(kThreads * kEach));
    engine.Frame(0.02);
    EXPECT_EQ(ran.back(), std::make_pair(-1, 0));
}

// An empty system, used only to see its type name in the error and to be looked up before and
// after it is added.
struct NeverAdded : EngineSystem {};

TEST_F(EngineFrame, ASystemThatWasNotAddedIsAnErrorThatNamesItAndIsNeverAddedOnUse) {
    try {
        engine.RequireSystem<NeverAdded>();
        FAIL() << "expected MissingSystem";
    } catch (const MissingSystem& e) {
        EXPECT_NE(std::string(e.what()).find("NeverAdded is not part of this engine"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("BuildEngine"), std::string::npos) << "says what to do instead";
    }
    // The failed RequireSystem must not have created the system. GetSystem reports its absence as
    // null instead of throwing.
    EXPECT_EQ(engine.GetSystem<NeverAdded>(), nullptr);
    engine.AddSystem(std::make_unique<NeverAdded>());
    EXPECT_NO_THROW(engine.RequireSystem<NeverAdded>());
}

}  // namespace
}  // namespace rt::test
