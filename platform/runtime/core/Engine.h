// The engine: owns every object, runs the frame loop in the documented order
// (see Component.h), keeps time, schedules timed sequences and delayed calls, and
// hosts the backends (physics, renderer, audio, window) behind EngineSystem.
//
// [SECTION] Configuration and systems
// [SECTION] Engine
// [SECTION] A component's ways to the objects of its engine
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/core/Component.h"
#include "platform/runtime/core/Event.h"
#include "platform/runtime/core/GameObject.h"
#include "platform/runtime/core/MainThreadQueue.h"
#include "platform/runtime/core/Random.h"
#include "platform/runtime/core/Routine.h"
#include "platform/runtime/core/Time.h"

namespace rt {

class Scene;
class SceneManager;
class TemplateStore;
class Project;
struct RoutineState;

// ---------------------------------------------------------------------------
// [SECTION] Configuration and systems
// ---------------------------------------------------------------------------

struct EngineConfig {
    std::filesystem::path assetsDir;          // holds project.json, scenes/, templates/, resources/
    std::optional<double> fixedFrameTime;     // seconds per frame; real time when unset
    double maximumDeltaTime = 1.0 / 3.0;      // cap on a frame's scaled step
    double fixedDeltaTime = 0.02;
    ApplicationFacts application;             // what the game reads of the application (version, data folder, ...)
    std::optional<uint64_t> seed;             // of the engine's random generator; Random::kDefaultSeed when unset
};

// Asking an engine for a system it was not built with.
class MissingSystem : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The readable name of a type, for messages.
std::string TypeNameOf(const std::type_info& type);

// A backend hooked into the frame loop. Every hook has a default that does nothing.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PollInput() {}
    // After the FixedUpdate pass of a step: step the simulation and dispatch contacts.
    virtual void FixedStep(float dt) { (void)dt; }
    // After every behaviour's LateUpdate, before Render: work the LateUpdate pass
    // handed over, such as the animators' poses.
    virtual void AfterLateUpdate() {}
    virtual void Render() {}
    // After destructions at the end of the frame.
    virtual void EndFrame() {}
    // An object is about to be destroyed (after its OnDestroy callbacks).
    virtual void ObjectDestroyed(GameObject& object) { (void)object; }
};

// ---------------------------------------------------------------------------
// [SECTION] Engine
// ---------------------------------------------------------------------------

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread, for code with no object and no engine at hand.
    // Components reach theirs through engine(), systems are handed theirs when they
    // are made, and free functions of the runtime (Input::, Physics::, Prefs::,
    // Localisation::, Camera::main, ...) take the engine as their first argument.
    // The log, and the prefs and notifications commands, use no engine at all.
    // Left here are only the static interfaces the game is documented to call with
    // no engine in hand, each reaching the engine in one place:
    // - QX_API, the static progress operations over the store (Home() in
    //   game/session/QX_API.cpp);
    // - Resources::Load, by which the data assets' static Instance properties load
    //   (Home() in platform/runtime/services/Resources.cpp);
    // - the advertising SDK's static entry points (MobileAds::, the formats' static
    //   loads, the ad inspector), through AdsSystem::Get() (platform/ads/AdsSystem.cpp).
    static Engine& Current();
    static bool HasCurrent();
    // How many objects any engine of this process has destroyed so far: a cache of
    // plain pointers to objects stays good while this stays the same.
    static unsigned long long ObjectsDestroyed() { return destroyedSoFar.load(std::memory_order_relaxed); }

    const EngineConfig& config() const { return cfg; }
    // The application's facts, as this engine was built with them and its backends
    // keep them (the window's shape, headless).
    ApplicationFacts& application() { return app; }
    const ApplicationFacts& application() const { return app; }
    // Every random draw of this engine's game.
    Random& random() { return rng; }
    TimeState& time() { return clock; }
    const TimeState& time() const { return clock; }
    SceneManager& scenes() { return *sceneManager; }
    TemplateStore& templates() { return *templateStore; }
    Project& project() { return *projectInfo; }

    // --- systems
    template <typename T> T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systemIndex[std::type_index(typeid(T))] = raw;
        systems.push_back(std::move(system));
        return raw;
    }
    template <typename T> T* GetSystem() const {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        return it == systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The system, which the engine must have been built with: systems never add
    // themselves on first use, so every run has the same systems in the same order.
    template <typename T> T& RequireSystem() const {
        if (T* s = GetSystem<T>()) return *s;
        throw MissingSystem(MissingSystemMessage(typeid(T)));
    }

    // --- registries
    // State of one kind kept by this engine and destroyed with it, after its objects
    // and systems: the enabled cameras, canvases and listeners, the quality table,
    // the resource cache, the store. Made on first use.
    template <typename T> T& Registry() {
        for (auto& [type, state] : registries)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(state.get());
        auto state = std::make_shared<T>();
        T* raw = state.get();
        registries.emplace_back(std::type_index(typeid(T)), std::move(state));
        return *raw;
    }

    // Work posted from any thread runs here at the start of the next frame.
    MainThreadQueue& mainThread() { return mainQueue; }

    // --- frames
    // Runs one frame of `realSeconds` (or the fixed frame time when configured).
    void Frame(double realSeconds);
    // Runs one frame timed by the configured fixed frame time or the real clock.
    void Frame();
    void Quit() { quitRequested = true; }
    // True while Frame() runs; changes made between frames belong to the next one.
    bool InFrame() const { return inFrame; }
    bool IsQuitting() const { return quitRequested; }
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return appPaused; }

    // --- objects
    GameObject* CreateObject(std::string name, Scene* scene = nullptr);
    // A copy of `original` (a template root or a live object) with its children and
    // components; Awake/OnEnable run before this returns when the copy is active.
    GameObject* Instantiate(GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* Instantiate(GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    void DestroyImmediate(GameObject* object);
    void DontDestroyOnLoad(GameObject* object);
    // Every live object in loaded scenes (not templates, not staged loads).
    std::vector<GameObject*> Objects() const;
    template <typename T> T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    GameObject* Find(std::string_view name) const;  // first active object of the name
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

    // Runs `fn` and logs an exception it throws with the object's name.
    template <typename Fn> void Guard(const GameObject* where, const char* callback, Fn&& fn);

    long long FixedStepCount() const { return fixedSteps; }
    void ForEachBehaviour(const std::function<void(Behaviour&)>& fn);

private:
    // The lifecycle steps that only the engine's own parts (objects, behaviours, the
    // scene and template loaders) call, through EngineAccess (EngineAccess.h).
    friend class EngineAccess;
    GameObject* NewObject(std::string name, Scene* scene, bool asTemplate);
    // A copy for the loaders: no "(Clone)" suffix, no lifecycle, placed in `scene`.
    GameObject* CopyForLoad(GameObject& original, Transform* parent, Scene* scene, bool asTemplate);
    void OnComponentAdded(GameObject& object, Component& component);
    void OnActiveChanged(GameObject& object, bool wasActiveInHierarchy);
    void OnEnabledChanged(Behaviour& behaviour);
    void Activate(GameObject& root);  // lifecycle for a tree that has just become active
    void ReportException(const GameObject* where, const char* callback);
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(const RoutineHandle& routine);
    void StopRoutines(Behaviour& owner);
    void Invoke(Behaviour& owner, const std::string& method, float delay, float repeat);
    void CancelInvoke(Behaviour& owner, const std::string* method);
    bool IsInvoking(const Behaviour& owner, const std::string* method) const;
    // Destroys every object of `scene` now, with their callbacks (scene switches).
    void DestroySceneObjects(Scene& scene);

    struct Invocation;
    struct DelayedDestroy;
    enum List { UpdateList, LateList, FixedList };

    void Deactivate(GameObject& root);
    void BecomeLive(Behaviour& b);
    void LeaveLive(Behaviour& b);
    void AddToList(List list, Behaviour& b);
    void RemoveFromList(List list, Behaviour& b);
    void CompactList(List list);
    template <typename Fn> void RunList(List list, const char* name, Fn&& call);
    void FlushStarts();
    void DropFromStartQueue(Behaviour& b);
    void RunFixedSteps();
    void RunRoutines(bool fixedPhase);
    void RunInvocations();
    void EndOfFrame();
    void CompactPool();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void Resume(RoutineState& state);
    // Dates the wait a sequence has just suspended on by this engine's clock.
    void DateWait(WaitState& wait) const;
    GameObject* CloneTree(GameObject& original, Transform* parent, CopyContext& ctx);
    static std::string MissingSystemMessage(const std::type_info& type);

    EngineConfig cfg;
    ApplicationFacts app;
    Random rng;
    TimeState clock;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::unordered_map<std::type_index, EngineSystem*> systemIndex;
    std::unique_ptr<SceneManager> sceneManager;
    std::unique_ptr<TemplateStore> templateStore;
    std::unique_ptr<Project> projectInfo;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> registries;  // in creation order
    MainThreadQueue mainQueue;

    std::vector<std::unique_ptr<GameObject>> pool;  // live objects, in creation order
    size_t poolGaps = 0;                            // entries of destroyed objects, not yet closed
    static inline std::atomic<unsigned long long> destroyedSoFar{0};
    std::vector<Behaviour*> lists[3];
    bool listGaps[3] = {false, false, false};
    std::vector<Behaviour*> startQueue;
    std::vector<std::shared_ptr<RoutineState>> routines;
    std::vector<std::unique_ptr<Invocation>> invocations;
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<Ref<GameObject>> pendingDestroy;
    std::vector<Ref<Component>> pendingComponentDestroy;
    long long fixedSteps = 0;
    double accumulator = 0;
    bool quitRequested = false;
    bool appPaused = false;
    bool inFrame = false;
    std::optional<double> lastRealClock;
};

template <typename T> T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : pool) {
        if (!o || o->IsTemplate() || !o->scene() || o->pendingDestroy) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <typename T> std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : pool) {
        if (!o || o->IsTemplate() || !o->scene() || o->pendingDestroy) continue;
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <typename Fn> void Engine::Guard(const GameObject* where, const char* callback, Fn&& fn) {
    try {
        fn();
    } catch (...) {
        ReportException(where, callback);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] A component's ways to the objects of its engine
// ---------------------------------------------------------------------------

// A copy of the object of `original` (a component of a template root or of a live
// object); returns the copy's matching component.
template <typename T> T* InstantiateComponent(Engine& engine, T& original, Vec3 position, Quat rotation,
                                              Transform* parent = nullptr) {
    GameObject* copy = engine.Instantiate(original.gameObject(), position, rotation, parent);
    const auto& src = original.gameObject().components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == &original) return static_cast<T*>(copy->components()[i].get());
    return nullptr;
}

template <typename T> T* Component::Instantiate(T& original, Vec3 position, Quat rotation, Transform* parent) const {
    return InstantiateComponent(engine(), original, position, rotation, parent);
}
template <typename T> T* Component::FindObjectOfType(bool includeInactive) const {
    return engine().FindObjectOfType<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::FindObjectsOfType(bool includeInactive) const {
    return engine().FindObjectsOfType<T>(includeInactive);
}

}  // namespace rt
