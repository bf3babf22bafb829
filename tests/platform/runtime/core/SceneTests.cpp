/*
 * Loads scenes from JSON and checks the switch between them, objects that live across it,
 * inheritance between scenes, asynchronous loading and the errors given for bad content. The
 * fixture's engine reads the checked-in test data, while the HostileContent tests write their own
 * assets into a temporary folder. LoadSceneNow throws ContentError to the caller, whereas
 * LoadScene queues the switch for the end of a frame and reports failure through the log.
 * Lifecycle order is read from the journal shared by the Recorder components, which therefore has
 * to be emptied before the part under test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/core/Log.h"
#include "platform/runtime/core/Scene.h"
#include "platform/runtime/core/Types.h"
#include "tests/platform/runtime/core/Recorder.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt::test {
namespace {

using Lines = std::vector<std::string>;

EngineConfig DataConfig() {
    EngineConfig cfg;
    cfg.assetsDir = std::filesystem::path(DEADAXLE_TEST_DATA_DIR) / "data";
    return cfg;
}

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterCoreTypes();
        // Called for its effect, not its result: content refers to this class by the name
        // "Recorder", so its type has to be known before a scene is loaded.
        Recorder::StaticType();
        Journal().clear();
    }
    Engine engine{DataConfig()};
};

TEST_F(Scenes, SwitchRunsTheOldScenesDisableAndDestroyBeforeTheNewScenesAwake) {
    engine.scenes().LoadSceneNow("Alpha");
    engine.Frame(0.02);
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Alpha");
    EXPECT_EQ(engine.scenes().GetActiveScene().buildIndex(), 0);
    // Drops what loading Alpha and its first frame wrote, so the comparison below covers the
    // switching frame alone.
    TakeJournal();
    std::string changedFrom;
    engine.scenes().activeSceneChanged.Subscribe([&](const std::string& old, Scene&) { changedFrom = old; });
    engine.scenes().LoadScene(1);
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Alpha") << "the switch waits for the end of the frame";
    engine.Frame(0.02);
    // The old scene still gets its complete frame before it is torn down. After that, Awake and
    // OnEnable run in pairs, object by object, rather than all Awakes first.
    EXPECT_EQ(TakeJournal(), (Lines{"a.FixedUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy", "b.Awake",
                                    "b.OnEnable", "crate.Awake", "crate.OnEnable", "lid1.Awake", "lid1.OnEnable"}));
    EXPECT_EQ(changedFrom, "Alpha");
    EXPECT_EQ(engine.scenes().GetActiveScene().buildIndex(), 1);
    GameObject* crate = engine.Find("Crate1");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->tag, "Enemy");
    EXPECT_EQ(crate->layer, 9);
    EXPECT_EQ(crate->transform().Find("Lid")->position(), Vec3(3, 1, 0));
}

TEST_F(Scenes, ObjectsKeptAcrossLoadsLiveOn) {
    engine.scenes().LoadSceneNow("Alpha");
    GameObject* keeper = engine.CreateObject("Keeper");
    keeper->AddComponent<Recorder>()->label = "k";
    engine.DontDestroyOnLoad(keeper);
    // Ref turns false once its object is destroyed, which a raw pointer cannot show. The keeper
    // pointer is used again below only after k has proved that the object still exists.
    Ref<GameObject> a(engine.Find("A")), k(keeper);
    engine.scenes().LoadScene("Beta");
    engine.Frame(0.02);
    EXPECT_FALSE(a);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->scene(), &engine.scenes().DontDestroyOnLoadScene());
    // Pointers are compared, so finding some other Recorder would not be enough.
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), keeper->GetComponent<Recorder>()) << "found in loaded scenes";
}

TEST_F(Scenes, ASceneCanExtendAnotherAndOverrideItsObjects) {
    engine.scenes().LoadSceneNow("Arena_Child");
    ASSERT_EQ(engine.scenes().GetActiveScene().GetRootGameObjects().size(), 2u);
    EXPECT_EQ(engine.Find("Ground"), nullptr) << "overridden to inactive";
    EXPECT_NE(engine.Find("Wave"), nullptr);
}

TEST_F(Scenes, AsyncLoadReportsProgressAndSwitchesWhenBuilt) {
    engine.scenes().LoadSceneNow("Alpha");
    auto op = engine.scenes().LoadSceneAsync("Beta");
    // Holds the finished scene back: progress stops at 0.9 and Alpha stays active until the flag
    // is set again, after which a single frame completes the switch.
    op->allowSceneActivation = false;
    std::vector<float> progress;
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.02);
        progress.push_back(op->Progress());
    }
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The first frame must not reach the cap already, which shows that the building is spread over
    // several frames.
    EXPECT_LT(progress.front(), 0.9f);
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Alpha");
    op->allowSceneActivation = true;
    engine.Frame(0.02);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Beta");
}

TEST_F(Scenes, BrokenContentNamesTheFileAndTheJsonPath) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    const Case cases[] = {
        {"Broken", "Broken.json: objects[1].components[0].label: expected a text"},
        {"Missing", "Missing.json: no such scene"},
    };
    for (const Case& c : cases) {
        try {
            engine.scenes().LoadSceneNow(c.scene);
            // ADD_FAILURE does not leave the test, so the remaining cases still run after an
            // unexpected success.
            ADD_FAILURE() << c.scene << " loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    const std::pair<Json, const char*> docs[] = {
        {Json::parse(R"({"objects": [{"components": [{"type": "NoSuchClass"}]}]})"), "objects[0].components[0]: unknown component class \"NoSuchClass\""},
        {Json::parse(R"({"objects": [{"components": [{"type": "Recorder", "colour": 1}]}]})"), "objects[0].components[0].colour: Recorder has no field \"colour\""},
        {Json::parse(R"({"objects": [{"tag": "Boss"}]})"), "objects[0].tag: unknown tag \"Boss\""},
        {Json::parse(R"({"objects": [{"template": "NoSuchTemplate"}]})"), "inline.json: objects[0].template: no template \"NoSuchTemplate\""},
        {Json::parse(R"({"objects": [{"nmae": "typo"}]})"), "objects[0].nmae: unknown key"},
    };
    for (const auto& [doc, expected] : docs) {
        try {
            // The last argument stands in for a file name in the error messages, as these
            // documents do not come from disk.
            engine.scenes().LoadSceneFromJson("Inline", doc, "inline.json");
            ADD_FAILURE() << doc.dump() << " loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
    // A queued load of a broken scene logs the error and keeps the current scene.
    engine.scenes().LoadSceneNow("Alpha");
    LogCapture log;
    // Unlike LoadSceneNow, the queued load does not throw here; the failure surfaces in the log
    // during the next frame, with Alpha and its object A untouched.
    engine.scenes().LoadScene("Broken");
    engine.Frame(0.02);
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), "Alpha");
    EXPECT_TRUE(log.Contains("Scene Broken could not be loaded"));
    EXPECT_NE(engine.Find("A"), nullptr);
}

TEST_F(Scenes, ProjectTableGivesLayersTagsAndTheCollisionMatrix) {
    Project& p = engine.project();
    EXPECT_EQ(p.NameToLayer("Enemy"), 9);
    EXPECT_EQ(p.NameToLayer("Nope"), -1);
    EXPECT_FALSE(p.LayersCollide(9, 9));
    EXPECT_TRUE(p.LayersCollide(8, 9));
    // Bit n of the mask stands for layer n, so 1u << 9 picks out layer 9's bit for itself and
    // agrees with LayersCollide(9, 9) being false.
    EXPECT_EQ(p.CollisionMaskOf(9) & (1u << 9), 0u);
    // A layer ignored against "*" meets no layer, itself included.
    EXPECT_EQ(p.CollisionMaskOf(10), 0u);
    EXPECT_FALSE(p.LayersCollide(0, 10));
    EXPECT_TRUE(p.LayersCollide(0, 8));
    EXPECT_EQ(p.BuildIndexOf("Beta"), 1);
    EXPECT_TRUE(p.HasTag("Player"));
}

// Content as a hostile tester writes it: every case is a ContentError that names
// the file and the JSON path, nothing of the broken scene stays, and nothing
// outside the assets folder is read.
TEST(HostileContent, IsAnErrorNamingTheFileAndThePath) {
    RegisterCoreTypes();
    Recorder::StaticType();
    TempFolder assets;
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    // The project table is the one file taken from the regular test data; the scenes and templates
    // used here are written by the test.
    std::filesystem::copy_file(DataConfig().assetsDir / "project.json", assets / "project.json");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the loader opens the file.
    auto write = [&](const std::string& file, const std::string& text) { std::ofstream(assets / file) << text; };
    // Puts all the openings before all the closings: nested(2, "[", "]") gives "[[]]".
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += open;
        for (int i = 0; i < depth; ++i) s += close;
        return s;
    };
    // 1e400 lies beyond the largest double, about 1.8e308. Because it sits in a template, the
    // HugeTemplate case expects the error at the place in the scene that names the template.
    write("templates/Huge.json", R"({"components": [{"type": "Recorder", "label": 1e400}]})");
    // A well-formed scene, so when "../scenes/Secret" is refused as a template, the reason must be
    // the name and not the content it leads to.
    write("scenes/Secret.json", R"({"objects": [{"name": "Secret"}]})");

    struct Case {
        const char* scene;
        std::string text;
        const char* expected;
    };
    // In DeepChildren every nested child opens two JSON levels, an object and an array, so the
    // limit of 64 is passed after about 32 children, long before the 100000 written.
    const Case cases[] = {
        {"Beyond", R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
         "Beyond.json: objects[0].position[1]: number 1e400 is out of range"},
        {"NameNotText", R"({"objects": [{"name": 5}]})", "NameNotText.json: objects[0].name: expected a text"},
        {"HugeTemplate", R"({"objects": [{"template": "Huge"}]})",
         "HugeTemplate.json: objects[0].template: template \"Huge\" cannot be loaded"},
        {"NoTemplate", R"({"objects": [{"name": "A", "children": [{"template": "Nope"}]}]})",
         "NoTemplate.json: objects[0].children[0].template: no template \"Nope\""},
        {"EscapingTemplate", R"({"objects": [{"template": "../scenes/Secret"}]})",
         "EscapingTemplate.json: objects[0].template: \"../scenes/Secret\" is not a template name"},
        {"AbsoluteTemplate", R"({"objects": [{"template": "/tmp/Secret"}]})",
         "AbsoluteTemplate.json: objects[0].template: \"/tmp/Secret\" is not a template name"},
        {"NoBase", R"({"extends": "Nope", "objects": []})", "NoBase.json: extends: no scene \"Nope\""},
        {"EscapingBase", R"({"extends": "../templates/Huge"})",
         "EscapingBase.json: extends: \"../templates/Huge\" is not a scene name"},
        {"DeepChildren", "{\"objects\": [" + nested(100000, "{\"children\": [", "]}") + "]}",
         "DeepChildren.json: not valid JSON: the document nests deeper than 64 levels"},
        {"DeepField", "{\"objects\": [{\"components\": [{\"type\": \"Recorder\", \"label\": " + nested(100000, "[", "]") + "}]}]}",
         "DeepField.json: not valid JSON: the document nests deeper than 64 levels"},
    };
    // Must come after project.json has been copied, because constructing the engine reads that
    // table. One engine serves all the cases, so anything left behind by a failed load would show
    // up in the check for objects.
    Engine engine(EngineConfig{assets.path()});
    for (const Case& c : cases) {
        write(std::string("scenes/") + c.scene + ".json", c.text);
        try {
            engine.scenes().LoadSceneNow(c.scene);
            ADD_FAILURE() << c.scene << " loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_TRUE(engine.Objects().empty()) << c.scene << " left objects behind";
    }
    EXPECT_THROW(engine.scenes().LoadSceneNow("../templates/Huge"), ContentError) << "--scene stays in scenes/";

    // Built in memory, a hierarchy deeper than the loader goes is refused at its path.
    Json deep = Json::object();
    // Every pass wraps the previous value as the sole child of a new object, giving 40 levels of
    // children. The document is never parsed from text, so the parser's limit of 64 does not apply
    // and the loader's own limit of 32 objects has to catch it.
    for (int i = 0; i < 40; ++i) deep = Json{{"children", Json::array({deep})}};
    try {
        engine.scenes().LoadSceneFromJson("Deep", Json{{"objects", Json::array({deep})}}, "deep.json");
        ADD_FAILURE() << "a 40-deep hierarchy loaded";
    } catch (const ContentError& e) {
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the file name and path; the rest of the long path is left open.
        EXPECT_EQ(std::string(e.what()).rfind("deep.json: objects[0].children[0].children[0]", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("objects nest deeper than 32 levels"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(engine.Objects().empty());
}

TEST(HostileContent, ANumberBeyondDoubleInTheProjectTableIsAnErrorAtItsPath) {
    TempFolder brokenProject;
    std::ofstream(brokenProject / "project.json") << R"({"buildList": ["A"], "layers": [1e400]})";
    try {
        // The project table is read during construction, so the exception comes from this line and
        // no engine exists afterwards.
        Engine broken(EngineConfig{brokenProject.path()});
        ADD_FAILURE() << "the project loaded";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("project.json: layers[0]: number 1e400 is out of range"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace rt::test
