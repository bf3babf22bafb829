// [SECTION] Construction and the frame loop
// [SECTION] Lifecycle: activation, enabling, per-frame lists
// [SECTION] Objects: creation, copies, destruction
#include "platform/runtime/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cxxabi.h>

#include "platform/runtime/core/EngineSchedule.h"
#include "platform/runtime/core/HookEvent.h"
#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"

namespace rt {

namespace {
// Set by the constructor and cleared at the end of the destructor, so each thread can have its own
// engine and Current() can throw when there is none.
thread_local Engine* current = nullptr;

Behaviour* AsBehaviour(Component* c) { return dynamic_cast<Behaviour*>(c); }
}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Construction and the frame loop
// ---------------------------------------------------------------------------

Engine::Engine(EngineConfig config)
    : cfg(std::move(config)), app(cfg.application), rng(cfg.seed.value_or(Random::kDefaultSeed)) {
    // Throwing here leaves `current` on the engine that already exists: a constructor that throws
    // does not run ~Engine, which would have cleared it.
    if (current)
        throw std::logic_error("Only one engine may exist at a time on a thread: destroy the previous engine "
                               "before building the next");
    current = this;
    clock.fixedDeltaTime = float(cfg.fixedDeltaTime);
    projectInfo = std::make_unique<Project>();
    if (!cfg.assetsDir.empty() && std::filesystem::exists(cfg.assetsDir / "project.json"))
        projectInfo->Load(cfg.assetsDir / "project.json");
    templateStore = std::make_unique<TemplateStore>(*this);
    sceneManager = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    // Runs while every object and system is still in place. ForEachBehaviour picks the behaviours,
    // so those on inactive objects or not yet awoken get no quit call.
    ForEachBehaviour([this](Behaviour& b) { Guard(&b.gameObject(), "OnApplicationQuit", [&] { b.OnApplicationQuit(); }); });
    // Objects first (their OnDisable may talk to backends), then templates, then backends.
    DestroySceneObjects(sceneManager->GetActiveScene());
    DestroySceneObjects(sceneManager->DontDestroyOnLoadScene());
    // Catches the roots that belong to neither of the two scenes above. Children are skipped
    // because DestroyNow takes a root's whole tree.
    for (auto& o : pool)
        if (o && !o->IsTemplate() && !o->destroyed && !o->transform().parent()) DestroyNow(*o);
    routines.clear();
    invocations.clear();
    templateStore->Clear();
    pool.clear();
    sceneManager.reset();
    // Last added, first gone; a system's destructor finds only those still alive.
    while (!systems.empty()) {
        EngineSystem* last = systems.back().get();
        // The index entry goes before the system itself, so a GetSystem call made from the
        // system's own destructor gets null and not a half-destroyed object.
        std::erase_if(systemIndex, [last](const auto& entry) { return entry.second == last; });
        systems.pop_back();
    }
    while (!registries.empty()) registries.pop_back();
    // Cleared last, so that destructors of objects, systems and registries can still reach the
    // engine through Current().
    current = nullptr;
}

std::string TypeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, which is why the name is copied out before the
    // free. If demangling fails, the raw type name is used; freeing null does nothing.
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    return name;
}

std::string Engine::MissingSystemMessage(const std::type_info& type) {
    const std::string name = TypeNameOf(type);
    return name + " is not part of this engine: systems do not add themselves on first use; build the engine with "
                  "BuildEngine (app/Assembly.h), or add the " + name + " with AddSystem before the first frame";
}

Engine& Engine::Current() {
    if (!current)
        throw std::logic_error("No engine exists on this thread: build one (BuildEngine in app/Assembly.h) before "
                               "creating, finding or destroying objects, or post the work to the engine's "
                               "main-thread queue from other threads");
    return *current;
}
bool Engine::HasCurrent() { return current != nullptr; }

void Engine::Frame() {
    using Clock = std::chrono::steady_clock;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // The first call has no earlier reading to subtract, so it runs a frame of zero seconds. The
    // measured time is ignored when a fixed frame time is configured.
    const double dt = lastRealClock ? now - *lastRealClock : 0.0;
    lastRealClock = now;
    Frame(dt);
}

void Engine::Frame(double realSeconds) {
    const double dtReal = cfg.fixedFrameTime ? *cfg.fixedFrameTime : std::max(0.0, realSeconds);
    inFrame = true;
    // Posted work runs before the clock moves, so it still sees the previous frame's count and
    // times.
    mainQueue.RunPending();
    ++clock.frameCount;
    clock.unscaledDeltaTime = float(dtReal);
    clock.unscaledTime += dtReal;
    // The cap applies before the time scale. A frame of 0.5 s with the default cap of 1/3 s and a
    // scale of 2 gives a scaled step of about 0.667 s, while the unscaled time still advances by
    // 0.5 s.
    const double dt = std::min(dtReal, cfg.maximumDeltaTime) * clock.timeScale;
    clock.deltaTime = float(dt);
    clock.time += dt;

    for (size_t i = 0; i < systems.size(); ++i) systems[i]->PollInput();  // a hook may add a system
    sceneManager->AdvanceLoads();
    // Start has to run before a behaviour's first pass, since RunList skips those not started.
    // This flush serves FixedUpdate; the one after the fixed steps serves Update, for behaviours
    // that went live during those steps.
    FlushStarts();
    accumulator += dt;
    RunFixedSteps();
    FlushStarts();
    RunList(UpdateList, "Update", [](Behaviour& b) { b.Update(); });
    RunRoutines(false);
    RunInvocations();
    RunList(LateList, "LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->AfterLateUpdate();
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->Render();
    EndOfFrame();
    inFrame = false;
}

// Turns the frame's scaled time into whole steps and carries the rest over. With a step of 0.02, a
// frame of 0.05 s runs two steps and leaves about 0.01 in the accumulator, so a following frame of
// 0.01 s runs one more.
void Engine::RunFixedSteps() {
    // Read once per frame: a callback that changes fixedDeltaTime affects the steps of the next
    // frame, not the ones still to run in this one.
    const double step = clock.fixedDeltaTime;
    // A small tolerance so that frames of exactly one step take exactly one step.
    while (accumulator >= step - 1e-9) {
        // The tolerance in the loop test can leave the accumulator a hair below zero here; the
        // next frame's time makes up for it.
        accumulator -= step;
        clock.inFixedStep = true;
        clock.fixedTime += step;
        RunList(FixedList, "FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->FixedStep(float(step));
        ++fixedSteps;
        // Sequences waiting on the fixed phase resume after the systems' FixedStep, so they see
        // the results of this step, with inFixedStep still true.
        RunRoutines(true);
        clock.inFixedStep = false;
    }
}

void Engine::EndOfFrame() {
    // Repeats until both lists stay empty, because an OnDisable or OnDestroy run here may ask for
    // further destructions, and those belong to this same frame.
    while (!pendingDestroy.empty() || !pendingComponentDestroy.empty()) {
        // The list is moved out before it is walked, so requests made by callbacks go into the
        // emptied member and do not disturb this loop. The objects below are handled the same way.
        auto components = std::move(pendingComponentDestroy);
        pendingComponentDestroy.clear();
        for (auto& c : components)
            if (Component* comp = c.Get()) DestroyComponentNow(*comp);
        auto objects = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& o : objects)
            if (GameObject* obj = o.Get()) DestroyNow(*obj);
    }
    sceneManager->ProcessPending();
    for (size_t i = 0; i < systems.size(); ++i) systems[i]->EndFrame();
    CompactPool();
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == appPaused) return;
    // Stored before the callbacks, so IsApplicationPaused() agrees with the value they are given,
    // and a nested call with the same value returns at once.
    appPaused = paused;
    ForEachBehaviour([&](Behaviour& b) {
        Guard(&b.gameObject(), "OnApplicationPause", [&] { b.OnApplicationPause(paused); });
    });
}

// Works in two passes: it first gathers references, then calls `fn`, which may create or destroy
// objects and so change the pool. A behaviour destroyed by an earlier call is skipped. Disabled
// behaviours are included; the test is for awoken ones on active objects.
void Engine::ForEachBehaviour(const std::function<void(Behaviour&)>& fn) {
    std::vector<Ref<Behaviour>> all;
    for (auto& o : pool) {
        if (!o || o->IsTemplate() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (Behaviour* b = AsBehaviour(c.get()); b && b->awoken) all.emplace_back(b);
    }
    for (auto& b : all)
        if (Behaviour* live = b.Get()) fn(*live);
}

void Engine::ReportException(const GameObject* where, const char* callback) {
    const std::string who = where ? where->Path() : std::string("(engine)");
    try {
        // Rethrows the exception being handled to sort it by type. This works only while a handler
        // is active, as in Guard; called with none, it would end the program.
        throw;
    } catch (const MissingReference& e) {
        log::Error("{} in {}: {}", callback, who, e.what());
    } catch (const std::exception& e) {
        log::Error("{} in {} failed: {}", callback, who, e.what());
    } catch (...) {
        log::Error("{} in {} failed", callback, who);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Lifecycle
// ---------------------------------------------------------------------------

void Engine::OnComponentAdded(GameObject& object, Component& component) {
    Behaviour* b = AsBehaviour(&component);
    // On an inactive object nothing happens yet: Activate runs Awake when the object first becomes
    // active.
    if (!b || !object.activeInHierarchy()) return;
    b->awoken = true;
    Guard(&object, "Awake", [&] { b->Awake(); });
    // All three conditions are tested after Awake, which may have disabled or destroyed the
    // behaviour or switched its object off.
    if (b->isEnabled && !b->destroyed && object.activeInHierarchy()) BecomeLive(*b);
}

void Engine::OnActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
    // Only a change of the effective state counts. Switching on a child under an inactive parent
    // leaves both values false, so no callback runs.
    const bool now = object.activeInHierarchy();
    if (now && !wasActiveInHierarchy) Activate(object);
    else if (!now && wasActiveInHierarchy) Deactivate(object);
}

void Engine::OnEnabledChanged(Behaviour& b) {
    if (b.isEnabled) {
        // A behaviour enabled before its Awake is left alone here; Activate makes it live once its
        // object becomes active.
        if (b.awoken && !b.live && b.gameObject().activeInHierarchy()) BecomeLive(b);
    } else {
        LeaveLive(b);
    }
}

void Engine::Activate(GameObject& o) {
    if (!o.activeInHierarchy()) return;
    // Callbacks below may destroy `o` itself. This reference is tested before `o` is touched
    // again, and the activation stops there if the object is gone or inactive.
    Ref<GameObject> self(&o);
    // Every Awake on the object runs before its first OnEnable, hence two loops. They go by index
    // because a callback may add components, which can reallocate the vector.
    for (size_t i = 0; i < o.comps.size(); ++i) {
        Behaviour* b = AsBehaviour(o.comps[i].get());
        if (!b || b->awoken || b->destroyed) continue;
        b->awoken = true;
        Guard(&o, "Awake", [&] { b->Awake(); });
        if (!self || !o.activeInHierarchy()) return;
    }
    for (size_t i = 0; i < o.comps.size(); ++i) {
        Behaviour* b = AsBehaviour(o.comps[i].get());
        if (!b || !b->awoken || !b->isEnabled || b->live || b->destroyed) continue;
        BecomeLive(*b);
        if (!self || !o.activeInHierarchy()) return;
    }
    // A copy, since callbacks may change the real child list during the walk.
    const std::vector<Transform*> kids = o.tf.children();
    for (Transform* c : kids) {
        if (!self || !o.activeInHierarchy()) return;
        // A child moved away or destroyed by an earlier callback is no longer ours.
        if (std::find(o.tf.children().begin(), o.tf.children().end(), c) == o.tf.children().end()) continue;
        if (c->gameObject().selfActive) Activate(c->gameObject());
    }
}

void Engine::Deactivate(GameObject& o) {
    for (size_t i = 0; i < o.comps.size(); ++i) {
        Behaviour* b = AsBehaviour(o.comps[i].get());
        if (!b) continue;
        // Sequences stop when the object goes inactive, even for behaviours that are disabled.
        // Disabling alone goes through LeaveLive, which leaves them running.
        StopRoutines(*b);
        LeaveLive(*b);
    }
    const std::vector<Transform*> kids = o.tf.children();
    for (Transform* c : kids)
        if (c->gameObject().selfActive) Deactivate(c->gameObject());
}

void Engine::BecomeLive(Behaviour& b) {
    if (b.live) return;
    b.live = true;
    const unsigned mask = b.Type().callbacks;
    if (mask & kUpdate) AddToList(UpdateList, b);
    if (mask & kLateUpdate) AddToList(LateList, b);
    if (mask & kFixedUpdate) AddToList(FixedList, b);
    // Start runs once in a behaviour's life. One that is disabled and enabled again before the
    // flush still has startQueued set, so it is not queued twice.
    if (!b.started && !b.startQueued) {
        b.startQueued = true;
        b.startSlot = int(startQueue.size());
        startQueue.push_back(&b);
    }
    // OnEnable comes last, when lists and queue are already set: if it disables the behaviour,
    // LeaveLive finds slots to clear.
    Guard(&b.gameObject(), "OnEnable", [&] { b.OnEnable(); });
}

void Engine::LeaveLive(Behaviour& b) {
    if (!b.live) return;
    b.live = false;
    // The entries go before OnDisable runs, so an OnDisable that enables the behaviour again gets
    // fresh slots that are not wiped afterwards. The 3 must match the number of List values.
    for (int l = 0; l < 3; ++l) RemoveFromList(List(l), b);
    Guard(&b.gameObject(), "OnDisable", [&] { b.OnDisable(); });
}

void Engine::AddToList(List list, Behaviour& b) {
    // The behaviour remembers its place in each list, so RemoveFromList needs no search.
    b.slots[list] = int(lists[list].size());
    lists[list].push_back(&b);
}

void Engine::RemoveFromList(List list, Behaviour& b) {
    const int slot = b.slots[list];
    if (slot < 0) return;
    // The entry is nulled and not erased because RunList may be walking this list; erasing would
    // shift later behaviours under its index.
    lists[list][size_t(slot)] = nullptr;
    b.slots[list] = -1;
    listGaps[list] = true;
}

// Closes the gaps while keeping the order, and corrects the stored slots. From [A, null, B], B
// moves from slot 2 to slot 1 and the list shrinks to two entries.
void Engine::CompactList(List list) {
    auto& v = lists[list];
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r)
        if (v[r]) {
            v[w] = v[r];
            v[w]->slots[list] = int(w);
            ++w;
        }
    v.resize(w);
    listGaps[list] = false;
}

template <typename Fn> void Engine::RunList(List list, const char* name, Fn&& call) {
    // Compaction happens only here, before the pass begins, as it moves entries.
    if (listGaps[list]) CompactList(list);
    // Entries added during the pass sit beyond `n` and wait for the next one;
    // removed entries become null and are skipped.
    const size_t n = lists[list].size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = lists[list][i];
        // A behaviour made live during Update joins the LateUpdate list at once but has not had
        // Start, so its first LateUpdate comes in the next frame, after FlushStarts.
        if (!b || !b->started) continue;
        Guard(&b->gameObject(), name, [&] { call(*b); });
    }
}

void Engine::DropFromStartQueue(Behaviour& b) {
    // The queue holds plain pointers, so a behaviour must be taken out before it is freed. Nulling
    // the entry keeps the startSlot of the others valid.
    if (b.startQueued && b.startSlot >= 0 && size_t(b.startSlot) < startQueue.size()) startQueue[size_t(b.startSlot)] = nullptr;
    b.startQueued = false;
    b.startSlot = -1;
}

void Engine::FlushStarts() {
    // Start may enable more behaviours; they start in this same pass.
    for (size_t i = 0; i < startQueue.size(); ++i) {
        Behaviour* b = startQueue[i];
        if (!b) continue;
        // Cleared even when the behaviour is skipped below for not being live, so that BecomeLive
        // can queue it again later.
        b->startQueued = false;
        b->startSlot = -1;
        if (b->started || !b->live) continue;
        // Set before the call, so a Start that throws is logged once and not retried, and the
        // behaviour still gets its updates.
        b->started = true;
        Guard(&b->gameObject(), "Start", [&] { b->Start(); });
    }
    startQueue.clear();
}

// ---------------------------------------------------------------------------
// [SECTION] Objects
// ---------------------------------------------------------------------------

GameObject* Engine::NewObject(std::string name, Scene* scene, bool asTemplate) {
    auto* o = new GameObject(*this, std::move(name));
    o->ownerScene = scene;
    o->isTemplate = asTemplate;
    // Must equal the place the object takes on the next line: DestroyNow uses it to find the pool
    // entry without a search.
    o->poolIndex = pool.size();
    pool.emplace_back(o);
    return o;
}

GameObject* Engine::CreateObject(std::string name, Scene* scene) {
    return NewObject(std::move(name), scene ? scene : &sceneManager->GetActiveScene(), false);
}

// First half of a copy: builds the objects, links and empty components, and records each original
// with its copy in `ctx`. CopyForLoad copies component fields only when the whole tree is
// recorded, so `ctx` then also covers objects that come later in the tree.
GameObject* Engine::CloneTree(GameObject& original, Transform* parent, CopyContext& ctx) {
    GameObject* copy = NewObject(original.name, nullptr, false);
    copy->tag = original.tag;
    copy->layer = original.layer;
    copy->selfActive = original.selfActive;
    copy->tf.localPos = original.tf.localPos;
    copy->tf.localRot = original.tf.localRot;
    copy->tf.localScl = original.tf.localScl;
    ctx.objects[&original] = copy;
    if (parent) {
        copy->tf.parentTf = parent;
        parent->childList.push_back(&copy->tf);
    }
    for (const auto& c : original.comps) {
        std::unique_ptr<Reflected> made = c->Type().create();
        auto* comp = static_cast<Component*>(made.release());
        comp->owner = copy;
        // Components keep the original's order. CopyForLoad and InstantiateComponent pair original
        // and copy by index and depend on it.
        copy->comps.emplace_back(comp);
        ContactDispatch::ComponentsChanged();
    }
    for (Transform* child : original.tf.childList) CloneTree(child->gameObject(), &copy->tf, ctx);
    return copy;
}

GameObject* Engine::CopyForLoad(GameObject& original, Transform* parent, Scene* scene, bool asTemplate) {
    CopyContext ctx;
    GameObject* copy = CloneTree(original, parent, ctx);
    for (auto& [src, dst] : ctx.objects) {
        dst->isTemplate = asTemplate;
        for (size_t i = 0; i < src->comps.size(); ++i)
            CopyFields(src->comps[i]->Type(), dst->comps[i].get(), src->comps[i].get(), ctx);
    }
    copy->SetSceneRecursive(scene);
    // CloneTree wrote the local position, rotation and scale straight into the fields, so the
    // transform is marked here.
    copy->tf.MarkDirty();
    return copy;
}

GameObject* Engine::Instantiate(GameObject& original, Transform* parent, bool worldPositionStays) {
    // The world pose is read before copying. Without worldPositionStays the copy keeps its local
    // values: an unparented original at x = 5 under a plain parent at x = 10 lands at world x =
    // 15, and with it the copy stays at 5.
    const Vec3 wp = original.tf.position();
    const Quat wr = original.tf.rotation();
    GameObject* copy = CopyForLoad(original, parent, nullptr, false);
    copy->name = original.name + "(Clone)";
    if (worldPositionStays) {
        copy->tf.SetRotation(wr);
        copy->tf.SetPosition(wp);
    }
    copy->SetSceneRecursive(parent ? parent->gameObject().ownerScene : &sceneManager->GetActiveScene());
    // Activation waits until fields, name, pose and scene are final, so Awake and OnEnable see the
    // finished copy.
    if (copy->activeInHierarchy()) Activate(*copy);
    return copy;
}

GameObject* Engine::Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    GameObject* copy = CopyForLoad(original, parent, nullptr, false);
    copy->name = original.name + "(Clone)";
    // Rotation and position are world values here, also when a parent is given.
    copy->tf.SetRotation(rotation);
    copy->tf.SetPosition(position);
    copy->SetSceneRecursive(parent ? parent->gameObject().ownerScene : &sceneManager->GetActiveScene());
    if (copy->activeInHierarchy()) Activate(*copy);
    return copy;
}

void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyed) return;
    if (object->isTemplate) {
        log::Error("Destroying a template is not permitted ({})", object->name);
        return;
    }
    if (delaySeconds > 0) {
        // The due time is in scaled game time, so it comes no nearer while the time scale is 0.
        // The object is not marked pending yet.
        delayedDestroys.push_back({object, nullptr, clock.time + delaySeconds});
        return;
    }
    if (object->pendingDestroy) return;
    // Prevents a second entry for the same object and hides it from FindObjectOfType. The object
    // otherwise goes on working until EndOfFrame.
    object->pendingDestroy = true;
    pendingDestroy.emplace_back(object);
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (!component) return;
    if (component->gameObject().isTemplate) {
        log::Error("Destroying a template's component is not permitted ({})", component->name());
        return;
    }
    if (delaySeconds > 0) {
        delayedDestroys.push_back({nullptr, component, clock.time + delaySeconds});
        return;
    }
    pendingComponentDestroy.emplace_back(component);
}

void Engine::DestroyImmediate(GameObject* object) {
    if (object && !object->destroyed) DestroyNow(*object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->tf.parent()) {
        log::Warning("DontDestroyOnLoad only works for root objects ({}); its root is kept instead", object->name);
        object = &object->tf.root()->gameObject();
    }
    // DestroySceneObjects picks roots by their scene, so moving the tree to this one keeps it
    // through the switch of another scene.
    object->SetSceneRecursive(&sceneManager->DontDestroyOnLoadScene());
}

void Engine::DestroyNow(GameObject& root) {
    if (root.destroyed) return;
    // OnDisable for the whole tree, then OnDestroy, parents before children.
    if (root.activeInHierarchy()) Deactivate(root);
    // Collected after Deactivate, because OnDisable callbacks may have added or moved children.
    std::vector<GameObject*> tree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        tree.push_back(&o);
        for (Transform* c : o.tf.children()) collect(c->gameObject());
    };
    collect(root);
    for (GameObject* o : tree) {
        for (auto& c : o->comps) {
            Behaviour* b = AsBehaviour(c.get());
            if (!b) continue;
            // Repeated for each behaviour because Deactivate does not reach inactive objects,
            // whose sequences and delayed calls must go as well.
            StopRoutines(*b);
            CancelInvoke(*b, nullptr);
            if (b->awoken && !b->destroyed) {
                // Set before OnDestroy, so a nested request to destroy this component returns
                // early in DestroyComponentNow. Behaviours that never had Awake get no OnDestroy.
                b->destroyed = true;
                Guard(o, "OnDestroy", [&] { b->OnDestroy(); });
            }
            b->destroyed = true;
        }
    }
    // The whole tree is marked before any system hears of it, and its memory is freed only in the
    // last loop, so ObjectDestroyed can still read the objects.
    for (GameObject* o : tree) o->destroyed = true;
    destroyedSoFar.fetch_add(tree.size(), std::memory_order_relaxed);
    for (GameObject* o : tree)
        for (size_t i = 0; i < systems.size(); ++i) systems[i]->ObjectDestroyed(*o);
    // Only the root is unlinked from its parent; the links inside the tree vanish with it.
    if (Transform* p = root.tf.parent()) std::erase(p->childList, &root.tf);
    root.tf.parentTf = nullptr;
    for (GameObject* o : tree) {
        for (auto& c : o->comps)
            if (Behaviour* b = AsBehaviour(c.get())) DropFromStartQueue(*b);
        const size_t index = o->poolIndex;
        assert(index < pool.size() && pool[index].get() == o);
        // Leaves an empty entry and does not shrink the pool, so the poolIndex of other objects
        // stays right until CompactPool.
        pool[index].reset();
        ++poolGaps;
    }
}

// Closes the gaps that destroyed objects left, in creation order: a frame that
// destroyed nothing does not walk the pool.
void Engine::CompactPool() {
    if (poolGaps == 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < pool.size(); ++i) {
        if (!pool[i]) continue;
        if (kept != i) pool[kept] = std::move(pool[i]);
        // The index follows the move: in [A, empty, C], C goes to place 1 and its poolIndex
        // changes from 2 to 1.
        pool[kept]->poolIndex = kept;
        ++kept;
    }
    pool.resize(kept);
    poolGaps = 0;
}

void Engine::DestroyComponentNow(Component& component) {
    // The owner is fetched first, as the component no longer exists after the erase below.
    // Components that are not behaviours go straight to that erase, with no callbacks.
    GameObject& o = component.gameObject();
    if (Behaviour* b = AsBehaviour(&component)) {
        if (b->destroyed) return;
        LeaveLive(*b);
        StopRoutines(*b);
        CancelInvoke(*b, nullptr);
        if (b->awoken) Guard(&o, "OnDestroy", [&] { b->OnDestroy(); });
        b->destroyed = true;
        DropFromStartQueue(*b);
    }
    std::erase_if(o.comps, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    ContactDispatch::ComponentsChanged();
}

void Engine::DestroySceneObjects(Scene& scene) {
    // Roots are gathered as references first, since one root's callbacks may destroy another or
    // create objects and so grow the pool.
    std::vector<Ref<GameObject>> roots;
    for (auto& o : pool)
        if (o && !o->destroyed && o->ownerScene == &scene && !o->tf.parent()) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (GameObject* o = r.Get()) DestroyNow(*o);
    CompactPool();
}

std::vector<GameObject*> Engine::Objects() const {
    std::vector<GameObject*> out;
    for (const auto& o : pool)
        if (o && !o->isTemplate && !o->destroyed && o->ownerScene && o->ownerScene->isLoaded()) out.push_back(o.get());
    return out;
}

// Walks the pool in creation order, so of several active objects with the same name the oldest is
// returned, and null when none matches. The cost grows with the number of objects.
GameObject* Engine::Find(std::string_view name) const {
    for (const auto& o : pool)
        if (o && !o->isTemplate && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& o : pool)
        if (o && !o->isTemplate && o->tag == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : pool)
        if (o && !o->isTemplate && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

}  // namespace rt
