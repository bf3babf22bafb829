// Scenes and templates as data, the project table, and the scene manager.
//
// [SECTION] Project: build list, tags, layers, collision matrix
// [SECTION] Scene and SceneManager
// [SECTION] TemplateStore
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/core/Event.h"
#include "platform/runtime/core/Reflection.h"
#include "platform/runtime/core/Routine.h"

namespace rt {

class Engine;
class GameObject;

// ---------------------------------------------------------------------------
// [SECTION] Project
// ---------------------------------------------------------------------------

// assets/project.json: {"buildList": [...], "tags": [...], "layers": [32 names],
// "collisionMatrix": {"ignore": [["A", "B"], ...]}}. Layers collide unless a pair
// is listed; ["A", "*"] keeps layer A from meeting any layer.
class Project {
public:
    void Load(const std::filesystem::path& file);  // ContentError on a broken file
    const std::vector<std::string>& buildList() const { return scenes; }
    int BuildIndexOf(std::string_view sceneName) const;  // -1 when not listed
    const std::vector<std::string>& tags() const { return tagNames; }
    bool HasTag(std::string_view tag) const;
    int NameToLayer(std::string_view name) const;  // -1 when unknown
    std::string LayerToName(int layer) const;
    unsigned GetMask(std::initializer_list<std::string_view> names) const;
    bool LayersCollide(int a, int b) const;
    // Bullet-style filter: the layer's own bit and the mask of layers it meets.
    unsigned CollisionMaskOf(int layer) const;
    void SetLayersCollide(int a, int b, bool collide);

private:
    std::vector<std::string> scenes;
    std::vector<std::string> tagNames{"Untagged", "MainCamera", "Player"};
    std::array<std::string, 32> layers{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
    std::array<unsigned, 32> matrix = [] {
        std::array<unsigned, 32> m{};
        m.fill(~0u);
        return m;
    }();
};

// ---------------------------------------------------------------------------
// [SECTION] Scene and SceneManager
// ---------------------------------------------------------------------------

class Scene {
public:
    Scene(std::string name, int buildIndex) : sceneName(std::move(name)), index(buildIndex) {}
    const std::string& name() const { return sceneName; }
    int buildIndex() const { return index; }
    bool isLoaded() const { return loaded; }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class SceneManager;
    friend class Engine;
    std::string sceneName;
    int index;
    bool loaded = false;
    Engine* engine = nullptr;
};

// An asynchronous load: progress grows as the file is read and its objects are
// built; the switch happens at the end of the frame in which building finishes.
class SceneLoadOperation : public AsyncOperation {
public:
    bool IsDone() const override { return done; }
    float Progress() const override { return progress; }
    bool allowSceneActivation = true;
    bool failed = false;  // the scene could not be loaded; the old scene stays
    // Written by the scene manager only.
    bool done = false;
    float progress = 0;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Queues a switch to the scene at the end of this frame (single mode: the
    // current scene is unloaded, objects kept across loads live on). An unknown
    // name or index logs an error and changes nothing.
    void LoadScene(std::string_view name);
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);
    // Builds and activates a scene now (start-up and tests); ContentError on failure.
    void LoadSceneNow(std::string_view name);
    // Builds a scene from a document in memory (tests, tools).
    void LoadSceneFromJson(std::string name, const Json& document, std::string source);

    Scene& GetActiveScene();
    Scene& DontDestroyOnLoadScene() { return *persistent; }
    // Raised after a switch: (old scene name, new scene).
    Event<const std::string&, Scene&> activeSceneChanged;

    // Called by the engine at the end of a frame.
    void ProcessPending();
    // Called by the engine each frame to advance asynchronous loads.
    void AdvanceLoads();

    std::filesystem::path ScenePath(std::string_view name) const;

    struct PendingLoad;  // a load in progress (Scene.cpp)

private:
    void SwitchTo(std::unique_ptr<Scene> scene, std::vector<GameObject*> roots);
    void BuildNowOrDiscard(PendingLoad& load);
    // Builds up to `budget` roots (all for 0); false, logged and discarded, on bad content.
    bool BuildOrFail(PendingLoad& load, size_t budget);
    void Discard(PendingLoad& load);
    std::unique_ptr<PendingLoad> StartLoad(std::string name, int buildIndex);

    Engine& engine;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<std::unique_ptr<PendingLoad>> pending;
};

// ---------------------------------------------------------------------------
// [SECTION] TemplateStore
// ---------------------------------------------------------------------------

// Templates are loaded once from assets/templates/<Name>.json into inactive
// objects outside every scene; copies are made with Engine::Instantiate. Their
// behaviours never receive callbacks.
class TemplateStore {
public:
    explicit TemplateStore(Engine& engine) : engine(engine) {}
    ~TemplateStore();
    // The template's root object; ContentError when the file is missing or broken.
    GameObject& Get(std::string_view name);
    bool Exists(std::string_view name) const;
    // Registers a template built in code (tests, tools).
    GameObject& Add(std::string name, const Json& document, std::string source);
    void Clear();

private:
    Engine& engine;
    std::unordered_map<std::string, GameObject*> roots;
    std::vector<std::string> loading;  // for cycle detection
};

// Builds objects from the scene/template JSON format into `scene` (null: templates).
// Roots are returned built but not yet activated.
//
// Object: {"name", "tag", "layer", "active", "position", "rotation" (Euler
// degrees), "scale", "components": [{"type": "Class", field: value, ...}],
// "children": [...]}. A template copy: {"template": "Name", ...the same keys as
// overrides..., "overrides": [{"path": "Child/Path", "active": b,
// "components": {"Class": {field: value}}}]}. A scene: {"extends": "OtherScene",
// "objects": [...]}.
std::vector<GameObject*> BuildObjects(Engine& engine, const Json& objects, Scene* scene,
                                      ReadContext& ctx, bool asTemplate);
// Reads and parses a JSON file; ContentError naming the file on failure.
Json ReadJsonFile(const std::filesystem::path& file);
// The same for text already read; `source` names it in messages.
Json ParseJsonContent(std::string_view text, const std::string& source);
// A name that stays inside its assets folder: relative parts separated by '/',
// none empty, "." or "..", no backslash or NUL. Scene, template and resource
// names must be such names.
bool IsContentName(std::string_view name);

}  // namespace rt
