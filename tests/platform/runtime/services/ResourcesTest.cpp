// Data assets by name from a resources folder written by the test.
#include "platform/runtime/services/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/core/Engine.h"
#include "platform/runtime/core/Log.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

// The member initializers matter to the tests: a file value of the wrong type leaves the field at
// its initial value, so `lives` 3 in a loaded object shows that the file's value was not taken.
class TestSettings : public DataAsset {
    RT_TYPE(TestSettings, DataAsset)
public:
    int lives = 3;
    std::string title = "untitled";
};
RT_REFLECT(TestSettings) {
    t.Field("lives", &TestSettings::lives);
    t.Field("title", &TestSettings::title);
}

// Has one field beyond its base, so the tests can ask for the same file as base and as derived
// class.
class HardSettings : public TestSettings {
    RT_TYPE(HardSettings, TestSettings)
public:
    float damage = 2;
};
RT_REFLECT(HardSettings) { t.Field("damage", &HardSettings::damage); }

class TestWaves : public DataAsset {
    RT_TYPE(TestWaves, DataAsset)
public:
    std::vector<int> sizes;
};
RT_REFLECT(TestWaves) { t.Field("sizes", &TestWaves::sizes); }

class ResourcesTest : public ::testing::Test {
protected:
    // The StaticType() calls come before any load, because a resource file names its class only as
    // text and a load fails for a class that is not registered.
    void SetUp() override {
        TestSettings::StaticType();
        HardSettings::StaticType();
        TestWaves::StaticType();
        std::filesystem::create_directories(dir / "resources" / "sub");
        Write("Settings", R"({"class": "TestSettings", "lives": 5, "title": "Night"})");
        Write("Hard", R"({"class": "HardSettings", "lives": 1, "damage": 4})");
        Write("Waves", R"({"class": "TestWaves", "sizes": [3, 5, 8]})");
        // Only `lives` has the wrong type here; `title` is valid and must still load.
        Write("sub/Odd", R"({"class": "TestSettings", "lives": "many", "title": "Odd"})");
        Write("Broken", R"({"class": "TestSettings", "lives": )");
        Write("NoClass", R"({"lives": 2})");
        Write("Unknown", R"({"class": "NoSuchClass"})");
        // A real class name, but not that of a data asset, so it must fail just as the unknown
        // name does.
        Write("NotAnAsset", R"({"class": "Component"})");
        Resources::SetAssetsFolder(dir.path());
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next Load can read it. Writing an existing name replaces its content. A name with a folder,
    // such as "sub/Odd", needs that folder to exist already.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / ("resources/" + name + ".json")) << text;
    }
    Engine engine;  // the resource cache is its engine's
    test::TempFolder dir;
};

TEST_F(ResourcesTest, LoadsOnceAndChecksTheClass) {
    auto* settings = Resources::Load<TestSettings>("Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->lives, 5);
    EXPECT_EQ(settings->title, "Night");
    EXPECT_EQ(settings->name(), "Settings");

    // Read once: a change to the file is not seen until the cache is emptied.
    Write("Settings", R"({"class": "TestSettings", "lives": 9})");
    // Compares pointers, not values: the second Load must return the very same object.
    EXPECT_EQ(Resources::Load<TestSettings>("Settings"), settings);
    Resources::UnloadAll();
    EXPECT_EQ(Resources::Load<TestSettings>("Settings")->lives, 9);

    // A derived class loads as its base; a file of another class gives nothing.
    auto* hard = Resources::Load<TestSettings>("Hard");
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(hard->Type().name, "HardSettings");
    // The cast is valid only because the object was created as a HardSettings, which the line
    // above checks.
    EXPECT_EQ(static_cast<HardSettings*>(hard)->damage, 4);
    EXPECT_EQ(Resources::Load<TestWaves>("Waves")->sizes, (std::vector<int>{3, 5, 8}));

    // Starts after the successful loads, so the count below covers just the two refused ones, one
    // error each.
    LogCapture log;
    EXPECT_EQ(Resources::Load<TestWaves>("Settings"), nullptr);
    // The class check goes one way: HardSettings loads as TestSettings, but a plain TestSettings
    // is not a HardSettings.
    EXPECT_EQ(Resources::Load<HardSettings>("Settings"), nullptr);
    EXPECT_EQ(log.Errors(), 2u);
    EXPECT_TRUE(log.Contains("Resource \"Settings\" is a TestSettings, not a TestWaves"));
    EXPECT_NE(Resources::Load<TestSettings>("Settings"), nullptr);  // still there for the right class
}

// Another folder (another engine's assets) loads its own copy and leaves the
// first one alive for whoever still points at it.
TEST_F(ResourcesTest, AssetsOfAnotherFolderLiveBesideTheFirst) {
    auto* first = Resources::Load<TestSettings>("Settings");
    ASSERT_NE(first, nullptr);
    test::TempFolder other;
    std::filesystem::create_directories(other / "resources");
    std::ofstream(other / "resources/Settings.json") << R"({"class": "TestSettings", "lives": 42})";
    Resources::SetAssetsFolder(other.path());
    auto* second = Resources::Load<TestSettings>("Settings");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->lives, 42);
    // Read after the second load, so it shows that the 42 went into a separate object.
    EXPECT_EQ(first->lives, 5);
}

TEST_F(ResourcesTest, BadMembersKeepDefaultsWithAWarning) {
    LogCapture log;
    auto* odd = Resources::Load<TestSettings>("sub/Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->lives, 3);
    EXPECT_EQ(odd->title, "Odd");
    // A bad member is a warning and not an error, since the asset as a whole still loads.
    EXPECT_EQ(log.Errors(), 0u);
    EXPECT_TRUE(log.Contains("resources/sub/Odd.json: lives: expected a whole number"));
}

TEST_F(ResourcesTest, UnloadableResourcesGiveNullAndAnError) {
    // `error` is a piece of the expected message. "../resources/Settings" leads back to a file
    // that exists, so its null result comes from refusing the name, not from a missing file.
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"Missing", "not found"},
        {"Broken", "resources/Broken.json: "},
        {"NoClass", "\"class\" member"},
        {"Unknown", "\"NoSuchClass\" is not a registered data asset class"},
        {"NotAnAsset", "\"Component\" is not a registered data asset class"},
        {"../resources/Settings", "not a resource name"},
        {"/etc/passwd", "not a resource name"},
        {"", "not a resource name"},
    };
    // The capture is created anew in each round, so exactly one error is expected per name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(Resources::Load<TestSettings>(c.name), nullptr);
        EXPECT_EQ(log.Errors(), 1u);
        EXPECT_TRUE(log.Contains(c.error)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
}

}  // namespace
}  // namespace rt
