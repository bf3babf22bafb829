/*
 * Exercises the two calls that give a vehicle template its "Weapon Locations" child, one working
 * on a file and one on a document in memory. The fixture gives a test a folder of its own, and raw
 * bytes go in and out through Write and Read, so a file can be compared exactly before and after a
 * call. The cases run from a first and a repeated edit, through roots that lack the child, to
 * input that must be refused with the file left as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/assets/WeaponLocations.h"

namespace {

class WeaponLocationsFile : public ::testing::Test {
protected:
    WeaponLocationsFile() {
        // The random number keeps test processes that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("deadaxle-assets-test-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
    }
    ~WeaponLocationsFile() override { std::filesystem::remove_all(dir); }
    std::filesystem::path Write(const std::string& text) {
        const auto file = dir / "Vehicle_Sample.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller opens the file.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::stringstream s;
        s << std::ifstream(file, std::ios::binary).rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

TEST_F(WeaponLocationsFile, AddsTheChildOnceAndKeepsTheRestOfTheTemplate) {
    const auto file = Write(
        "{\n \"name\": \"Vehicle_Sample\",\n \"layer\": \"Player\",\n \"children\": [\n  {\"name\": \"Body\"}\n ]\n}\n");
    ASSERT_TRUE(assets::AddWeaponLocationsToFile(file));
    const std::string once = Read(file);
    // ordered_json keeps the keys as the file has them. Plain json sorts them, which would put
    // "children" first and fail the next check.
    const auto doc = nlohmann::ordered_json::parse(once);
    EXPECT_EQ(doc.begin().key(), "name") << "keys keep their order";
    ASSERT_EQ(doc["children"].size(), 2u);
    EXPECT_EQ(doc["children"][0]["name"], "Body");
    EXPECT_EQ(doc["children"][1],
              nlohmann::ordered_json::parse(R"({"name": "Weapon Locations", "position": [0, 0, 0], "rotation": [0, 0, 0]})"));
    EXPECT_EQ(once.substr(0, 3), "{\n ") << "the file's own indentation";

    EXPECT_FALSE(assets::AddWeaponLocationsToFile(file)) << "a second run changes nothing";
    EXPECT_EQ(Read(file), once);
}

TEST_F(WeaponLocationsFile, ARootWithoutChildrenGetsTheChild) {
    nlohmann::ordered_json doc = {{"name", "Bare"}};
    EXPECT_TRUE(assets::AddWeaponLocations(doc));
    EXPECT_EQ(doc["children"].size(), 1u);
    // Only direct children count: a deeper object of the name is not the aid.
    nlohmann::ordered_json nested = nlohmann::ordered_json::parse(
        R"({"children": [{"name": "Body", "children": [{"name": "Weapon Locations"}]}]})");
    EXPECT_TRUE(assets::AddWeaponLocations(nested));
    EXPECT_EQ(nested["children"].size(), 2u);
}

TEST_F(WeaponLocationsFile, BrokenFilesAreReportedByNameAndLeftAlone) {
    // The first text does not parse. The other two are valid JSON of the wrong shape: a root that
    // is an array, and children that are a number.
    const std::string cases[] = {"{\"name\": \"Vehicle_Sample\",", "[1, 2]", "{\"children\": 3}"};
    for (const std::string& text : cases) {
        const auto file = Write(text);
        try {
            assets::AddWeaponLocationsToFile(file);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Vehicle_Sample.json"), std::string::npos) << e.what();
        }
        EXPECT_EQ(Read(file), text);
    }
    EXPECT_THROW(assets::AddWeaponLocationsToFile(dir / "Missing.json"), std::runtime_error);
}

}  // namespace
