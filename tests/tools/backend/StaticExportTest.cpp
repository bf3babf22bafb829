// The static export of the development backend's content: the tree answers every
// path exactly as the backend does, new content is exported without code changes,
// and bad input is refused before anything is written.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

#include "tools/backend/BackendServer.h"
#include "tools/backend/StaticExport.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

// The shipped content itself, so the tests using it follow whatever documents and pictures are
// added there.
const fs::path kRoot = fs::path(DEADAXLE_ASSETS_DIR) / "backend";

// A folder of its own for each test, removed with all it holds when the test's scope ends. That
// includes a failed ASSERT, which returns from the test body early.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the six X characters in place, so it needs a
        // writable string rather than a temporary.
        std::string pattern = (fs::temp_directory_path() / "deadaxle-export-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The overload with an error code reports a failure instead of throwing, as an exception
        // leaving a destructor would end the test program.
        fs::remove_all(path, ec);
    }
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every text in a document that looks like an address.
void CollectAddresses(const nlohmann::json& j, std::set<std::string>& out) {
    // Iterating over an object gives its values, so keys are not looked at. The whole text is
    // collected, not just the address inside it, and the set drops repeats.
    if (j.is_object() || j.is_array()) {
        for (const auto& v : j) CollectAddresses(v, out);
    } else if (j.is_string() && j.get<std::string>().find("://") != std::string::npos) {
        out.insert(j.get<std::string>());
    }
}

TEST(StaticExport, TheTreeAnswersEveryPathAsTheBackendDoes) {
    // The server and the export get the same country, or their geolocation answers would differ.
    BackendServer server({.root = kRoot, .country = "TR"});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    TempDir temp;
    const fs::path tree = temp.path / "tree";
    // The tree is exported for the running server's own address, so the base token becomes the
    // same text on both sides. The extra slash at the end has to be trimmed by the export, or
    // addresses would hold a double slash and the comparison below would fail.
    const ExportResult result =
        ExportStaticTree({.root = kRoot, .dir = tree, .baseUrl = server.BaseUrl() + "/", .country = "TR"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();

    // Every file the backend serves from its content is in the tree.
    std::set<std::string> written(result.files.begin(), result.files.end());
    for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
        const std::string path = entry.path().lexically_relative(kRoot).generic_string();
        bool isJson = false;
        // FileOfPath is the server's own test of which paths name a file, so this check needs no
        // list to be kept up to date when content is added.
        if (entry.is_regular_file() && !FileOfPath("/" + path, isJson).empty()) {
            EXPECT_TRUE(written.count(path)) << path << " is served but not exported";
        }
    }

    httplib::Client client("127.0.0.1", port);
    std::set<std::string> addresses;
    for (const std::string& path : result.files) {
        // The export writes this file for its reader. The server has no answer for it, since
        // FileOfPath takes only json and png.
        if (path == "README.md") continue;
        auto reply = client.Get("/" + path);
        ASSERT_TRUE(reply) << path;
        ASSERT_EQ(reply->status, 200) << path;
        const std::string file = ReadFile(tree / path);
        // Documents are compared as parsed values, so spacing and key order may differ. Pictures
        // and pages must match byte for byte.
        if (reply->get_header_value("Content-Type") == "application/json") {
            EXPECT_EQ(nlohmann::json::parse(file), nlohmann::json::parse(reply->body)) << path;
            CollectAddresses(nlohmann::json::parse(file), addresses);
        } else {
            EXPECT_EQ(file, reply->body) << path;
        }
    }
    // Everything the documents point at on this server is in the tree, so it
    // works served alone.
    EXPECT_GE(addresses.size(), 30u);
    for (const std::string& address : addresses) {
        // The prefix has to hold before the next line cuts it off. A text that only mentions an
        // address among other words would fail here too.
        ASSERT_TRUE(address.starts_with(server.BaseUrl() + "/")) << address;
        EXPECT_TRUE(written.count(address.substr(server.BaseUrl().size() + 1))) << address;
    }
    // No content file stands behind this path; the answer is made from the country.
    EXPECT_TRUE(written.count("geolocation"));
    EXPECT_NE(ReadFile(tree / "README.md").find(server.BaseUrl() + "/settings.json"), std::string::npos);
}

TEST(StaticExport, NewContentIsExportedAndDanglingNamesAreReported) {
    TempDir temp;
    const fs::path root = temp.path / "content";
    WriteFile(root / "settings.json", R"({"OTHER": {"GlobalPromoURL": "${BASE}/promo/season/winter.json"}})");
    // The first pair of values resolves: the picture exists and the link gets a page. The second
    // picture has no file, and the last text holds the base token twice inside a sentence, once
    // with no path after it.
    WriteFile(root / "promo/season/winter.json",
              R"({"MRMOTHER": {"AdsOneImage": "${BASE}/pictures/snow.png", "AdsOneURL": "${BASE}/links/snow",
                  "AdsTwoImage": "${BASE}/pictures/gone.png", "AdsTwoURL": "see ${BASE}/links/x and ${BASE}"}})");
    // The length is given because the bytes include a zero: built from the bare literal, the
    // string would end after 8 of its 12 bytes.
    WriteFile(root / "pictures/snow.png", std::string("\x89PNG\r\n\x1a\n\0raw", 12));
    WriteFile(root / "notes.txt", "not served");
    // The extension is right, but the stem begins with a dot, which IsPlainName refuses.
    WriteFile(root / "pictures/.hidden.png", "not served");

    const ExportResult result =
        ExportStaticTree({.root = root, .dir = temp.path / "tree", .baseUrl = "https://cdn.example.com/game"});
    ASSERT_TRUE(result.ok) << result.error;
    const std::set<std::string> written(result.files.begin(), result.files.end());
    // Comparing whole sets also proves what is left out: the text file, the hidden picture, and
    // links/x, which is only mentioned inside a sentence.
    const std::set<std::string> expected = {"settings.json", "promo/season/winter.json", "pictures/snow.png",
                                            "links/snow",    "geolocation",              "README.md"};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(ReadFile(temp.path / "tree/pictures/snow.png"), ReadFile(root / "pictures/snow.png"));
    const auto winter = nlohmann::json::parse(ReadFile(temp.path / "tree/promo/season/winter.json"))["MRMOTHER"];
    EXPECT_EQ(winter["AdsOneImage"], "https://cdn.example.com/game/pictures/snow.png");
    EXPECT_EQ(winter["AdsTwoURL"], "see https://cdn.example.com/game/links/x and https://cdn.example.com/game");
    // Exactly one warning, for the missing picture; links/x must cause none. The ASSERT also
    // guards the indexing that follows.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("pictures/gone.png"), std::string::npos) << result.warnings[0];
    EXPECT_NE(result.warnings[0].find("winter.json"), std::string::npos) << result.warnings[0];
}

TEST(StaticExport, BadInputIsRefusedAndLeavesTheFolderAsItWas) {
    TempDir temp;
    const fs::path badContent = temp.path / "bad";
    // One closing brace is missing, so the parser reaches the end of the text inside the outer
    // object.
    WriteFile(badContent / "settings.json", R"({"OTHER": {"AdmobActive": true})");
    // A good picture beside the broken document: an export that copied files before checking the
    // documents would leave it in the output folder.
    WriteFile(badContent / "pictures/a.png", "png");
    WriteFile(temp.path / "full/keep.txt", "mine");
    WriteFile(temp.path / "a-file", "mine");

    struct Case {
        const char* what;
        fs::path root;
        fs::path dir;
        std::string base;
        std::string country;
        // A part of the expected message, so that a case cannot pass by being refused for some
        // other reason.
        std::string errorNames;
    };
    // Each case spoils one input and keeps the others usable. Those naming the folder "out" share
    // it, which works because no refused export may create it.
    const Case cases[] = {
        {"a document that is not JSON", badContent, temp.path / "out", "http://h", "GB", "settings.json"},
        {"a folder with files in it", kRoot, temp.path / "full", "http://h", "GB", "not an empty folder"},
        {"a file for the folder", kRoot, temp.path / "a-file", "http://h", "GB", "not an empty folder"},
        {"missing content", temp.path / "none", temp.path / "out", "http://h", "GB", "does not exist"},
        {"a bad country", kRoot, temp.path / "out", "http://h", "T1", "country"},
        {"no scheme", kRoot, temp.path / "out", "cdn.example.com", "GB", "base address"},
        {"another scheme", kRoot, temp.path / "out", "ftp://cdn.example.com", "GB", "base address"},
        {"no host", kRoot, temp.path / "out", "https:///x", "GB", "base address"},
        {"a query", kRoot, temp.path / "out", "https://h/x?a=1", "GB", "base address"},
        {"a space", kRoot, temp.path / "out", "https://h/a b", "GB", "base address"},
        {"a quote", kRoot, temp.path / "out", "https://h/\"", "GB", "base address"},
    };
    for (const Case& c : cases) {
        const ExportResult result =
            ExportStaticTree({.root = c.root, .dir = c.dir, .baseUrl = c.base, .country = c.country});
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.errorNames), std::string::npos) << c.what << ": " << result.error;
        EXPECT_TRUE(result.files.empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(temp.path / "out")) << "nothing is written for bad input";
    EXPECT_EQ(ReadFile(temp.path / "full/keep.txt"), "mine");
    EXPECT_EQ(ReadFile(temp.path / "a-file"), "mine");

    for (const char* good : {"http://127.0.0.1:8080", "https://cdn.example.com/deadaxle/", "https://h"})
        EXPECT_TRUE(IsValidBaseUrl(good)) << good;
    // All slashes at the end go, not just one, so a path can be appended with a single slash.
    EXPECT_EQ(TrimBaseUrl("https://h/x//"), "https://h/x");
}

}  // namespace
}  // namespace backend
