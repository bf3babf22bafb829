// `deadaxle prefs ...` against a store in a temporary data folder.
#include "platform/runtime/services/PrefsCommand.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/runtime/core/Application.h"
#include "platform/runtime/services/PrefsStore.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

// Calls the prefs command in process and checks its exit status, its output and its messages. The
// calls of one test share only the folder's path, so what one call sets the next must find in the
// store, and the steps of a table have to stay in order. Status 0 means done, 1 that a key, value
// or store stood in the way, and 2 that the command line itself was wrong. Some tests open a
// PrefsStore directly to prepare or verify the contents.
struct CommandRun {
    int status;
    std::string out, err;
};

class PrefsCommandTest : public ::testing::Test {
protected:
    // The command on the test's data folder, as `deadaxle --data-dir DIR prefs ...`.
    CommandRun Prefs(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = RunPrefsCommand(dir.path(), args, out, err);
        return {status, out.str(), err.str()};
    }
    // GoogleTest builds a new fixture for each test, so each starts with its own folder and an
    // empty store.
    test::TempFolder dir;
};

TEST_F(PrefsCommandTest, EditsTheStoreInTheDataFolder) {
    // The listing is sorted by key, not by time: Name comes before Volume though it was set later.
    // The tab inside a value is printed as \t, because real tabs separate the columns.
    struct Step {
        std::vector<std::string> args;
        int status;
        std::string out;
    } steps[] = {
        {{"list"}, 0, ""},
        {{"set", "Coins", "int", "1500"}, 0, ""},
        {{"set", "Volume", "float", "0.25"}, 0, ""},
        {{"set", "Name", "string", "two\twords"}, 0, ""},
        {{"get", "Coins"}, 0, "1500\n"},
        {{"get", "Volume"}, 0, "0.25\n"},
        {{"list"}, 0, "Coins\tint\t1500\nName\tstring\ttwo\\twords\nVolume\tfloat\t0.25\n"},
        {{"set", "Coins", "string", "lots"}, 0, ""},
        {{"get", "Coins"}, 0, "lots\n"},
        {{"delete", "Coins"}, 0, ""},
        {{"get", "Coins"}, 1, ""},
        {{"delete", "Coins"}, 1, ""},
        {{"delete-all"}, 0, ""},
        {{"list"}, 0, ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::PrintToString(s.args));
        const CommandRun r = Prefs(s.args);
        EXPECT_EQ(r.status, s.status) << r.err;
        EXPECT_EQ(r.out, s.out);
    }
}

// A key or text that holds a terminal's escape sequence is listed escaped, one
// entry per line, so that listing a store edited by hand cannot drive the terminal.
TEST_F(PrefsCommandTest, ListEscapesControlCharacters) {
    {
        PrefsStore store(dir.path());
        ASSERT_TRUE(store.SetString("Title", "\x1b]0;owned\x07\x1b[2J\x7f"));
        // The length 7 is given because a string built from the bare literal would end at the zero
        // byte. The backslash in the value is listed doubled, which keeps it apart from an escape.
        ASSERT_TRUE(store.SetString(std::string("Nul\0Key", 7), "a\\b"));
        // These two bytes are U+009B in UTF-8, a control character, while the ordinary letter at
        // the end must be listed unchanged. The literal is split so that 31 is not read as part of
        // the hex escape.
        ASSERT_TRUE(store.SetString("Csi", "\xc2\x9b" "31m Zo\xc3\xab"));
    }
    const CommandRun r = Prefs({"list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "Csi\tstring\t\\u009b31m Zo\xc3\xab\n"
              "Nul\\x00Key\tstring\ta\\\\b\n"
              "Title\tstring\t\\x1b]0;owned\\x07\\x1b[2J\\x7f\n");
    // Bytes of UTF-8 text are negative where char is signed, and c > 0 keeps them from counting as
    // control characters.
    for (char c : r.out) EXPECT_FALSE((c > 0 && c < 0x20 && c != '\t' && c != '\n') || c == 0x7f || c == 0) << int(c);
}

TEST_F(PrefsCommandTest, AReadOnlyStoreIsListedAndRefusesChanges) {
    ASSERT_EQ(Prefs({"set", "Currency", "int", "1500"}).status, 0);
    test::MakeReadOnly(dir.path());
    test::AsUnprivileged nobody;
    // Where permissions do not stop writes, as for root, a refusal cannot be shown, so the test is
    // skipped.
    if (!test::WritesAreRefused(dir.path())) GTEST_SKIP() << test::kPermissionsDoNotBind;
    const CommandRun list = Prefs({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "Currency\tint\t1500\n");
    const CommandRun set = Prefs({"set", "Currency", "int", "0"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("Cannot write to"), std::string::npos) << set.err;
}

TEST_F(PrefsCommandTest, BadInputIsRefusedAndChangesNothing) {
    ASSERT_EQ(Prefs({"set", "Coins", "int", "10"}).status, 0);
    // 5000000000 is beyond the int maximum of 2147483647, and 1e40 is beyond the float maximum of
    // about 3.4e38.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "unknown operation"},
        {{"get"}, 2, "usage"},
        {{"set", "Coins", "int"}, 2, "usage"},
        {{"set", "Coins", "double", "1"}, 2, "unknown kind"},
        {{"set", "Coins", "int", "5000000000"}, 1, "whole number"},
        {{"set", "Coins", "int", "12abc"}, 1, "whole number"},
        {{"set", "Coins", "int", ""}, 1, "whole number"},
        {{"set", "Coins", "float", "1e40"}, 1, "finite number"},
        {{"set", "Coins", "float", "nan"}, 1, "finite number"},
        {{"get", "Nothing"}, 1, "No key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const CommandRun r = Prefs(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A newly opened store still reads 10, so none of the refused sets on Coins reached the file.
    EXPECT_EQ(PrefsStore(dir.path()).GetInt("Coins"), 10);
}

}  // namespace
}  // namespace rt
