// The development backend, reached with a real HTTP client: its documents and
// pictures, the geolocation answer, every deliberate fault, and the server binary
// as ./play starts it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tools/backend/BackendServer.h"

extern char** environ;

namespace backend {
namespace {

const std::filesystem::path kRoot = std::filesystem::path(DEADAXLE_ASSETS_DIR) / "backend";

// What a request came to. The defaults describe a request without a reply, so a test can compare
// the status with 0 instead of handling a missing result.
struct Served {
    int status = 0;  // 0: no reply
    httplib::Error error = httplib::Error::Success;
    std::string body;
    std::string type;
};

// Makes one GET with a client of its own, so no connection or setting carries over between calls.
// Redirects are not followed unless asked for, which lets a test see the 302 itself. The timeout
// limits the wait for data and is what the slow server is measured against.
Served Get(int port, const std::string& path, bool followRedirects = false,
           std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    httplib::Client client("127.0.0.1", port);
    client.set_follow_location(followRedirects);
    client.set_read_timeout(timeout);
    auto reply = client.Get(path.c_str());
    Served s;
    s.error = reply.error();
    // The result is false when no response arrived. Then the error is set and status stays 0.
    if (reply) {
        s.status = reply->status;
        s.body = reply->body;
        s.type = reply->get_header_value("Content-Type");
    }
    return s;
}

nlohmann::json GetJson(int port, const std::string& path) {
    // A wrong status is recorded but does not end the test here. If the body is not JSON either,
    // parse throws, and the test fails on that.
    const Served s = Get(port, path);
    EXPECT_EQ(s.status, 200) << path;
    return nlohmann::json::parse(s.body);
}

// Every picture address in a promotion document, with the server's address cut off.
void CollectPictures(const nlohmann::json& j, const std::string& base, std::set<std::string>& out) {
    if (j.is_object() || j.is_array()) {
        // Iterating over an object yields its values, so objects and arrays share this one
        // recursive step.
        for (const auto& v : j) CollectPictures(v, base, out);
    } else if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.ends_with(".png")) {
            EXPECT_TRUE(s.starts_with(base)) << s << " should point at this server";
            // What is left is a path such as /pictures/us-one.png, which Get can request directly.
            // The set drops repeats, so a picture used by several promotions is fetched once.
            out.insert(s.substr(base.size()));
        }
    }
}

TEST(Backend, SettingsBlocksCarryTheirRegionAndAddressesPointAtTheServer) {
    BackendServer server({.root = kRoot});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    const auto doc = GetJson(port, "/settings.json");
    for (const char* block : {"US", "TR", "OTHER"}) {
        ASSERT_TRUE(doc.contains(block)) << block;
        const auto& b = doc[block];
        EXPECT_EQ(b["AdmobAppId"], std::string("dev-app-") + block) << "each block names itself";
        EXPECT_EQ(b["DONTCHANCE"], true) << block << ": the development settings are stored";
        EXPECT_EQ(b["GlobalPromoURL"], server.Url("/promo/global.json")) << "${BASE} is replaced";
    }
    // The blocks differ in the numbers too, so a stored copy tells which block it came from.
    std::set<int> between;
    // Equal numbers would collapse in the set, so a size of 3 means that the blocks differ
    // pairwise.
    for (const char* block : {"US", "TR", "OTHER"}) between.insert(doc[block]["AdmobShowBetweenAds"].get<int>());
    EXPECT_EQ(between.size(), 3u);
    EXPECT_EQ(server.RequestCount("/settings.json"), 1);
}

TEST(Backend, EveryPromotionPictureIsARealPng) {
    BackendServer server({.root = kRoot});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    std::set<std::string> pictures;
    for (const char* doc : {"/promo/local.json", "/promo/global.json", "/promo/random.json"})
        CollectPictures(GetJson(port, doc), server.BaseUrl(), pictures);
    EXPECT_GE(pictures.size(), 30u);
    for (const std::string& path : pictures) {
        const Served s = Get(port, path);
        ASSERT_EQ(s.status, 200) << path;
        EXPECT_EQ(s.type, "image/png");
        int w = 0, h = 0, n = 0;
        // Decodes the picture itself instead of trusting the content type. The 3 asks for RGB
        // output, while n receives the channel count of the file. On failure the result is null
        // and the sizes do not reach the minimums below; freeing null is harmless.
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(s.body.data()),
                                                      int(s.body.size()), &w, &h, &n, 3);
        EXPECT_NE(pixels, nullptr) << path << ": " << stbi_failure_reason();
        EXPECT_GE(w, 64) << path;
        EXPECT_GE(h, 32) << path;
        stbi_image_free(pixels);
    }
    // The pools: four drawn of five, exactly four, and three (too few to draw
    // from, so that region falls back to its fixed promotions).
    const auto pools = GetJson(port, "/promo/random.json");
    EXPECT_EQ(pools["MRMRNDMUS"].size(), 5u);
    EXPECT_EQ(pools["MRMRNDMOTHER"].size(), 4u);
    EXPECT_EQ(pools["MRMRNDMTR"].size(), 3u);
    // The variant of the settings with random promotions on in every region.
    const auto random = GetJson(port, "/settings-random.json");
    for (const char* block : {"US", "TR", "OTHER"}) EXPECT_EQ(random[block]["RandomPromoActive"], true) << block;
    // The main menu's design-time (house) promotions.
    for (const char* slot : {"one", "two", "three", "four", "banner"})
        EXPECT_EQ(Get(port, std::string("/pictures/house-") + slot + ".png").status, 200) << slot;
}

TEST(Backend, FaultsApplyToPicturesToo) {
    BackendServer fine({.root = kRoot});
    // A server without the faults supplies the complete picture, from which the expected half is
    // cut.
    const std::string whole = Get(fine.Start(), "/pictures/us-one.png").body;
    struct Case {
        Fault fault;
        int status;
        std::string type, body;
    };
    // An empty body here means that the body is not compared. The truncated reply still claims
    // status 200 and image/png, so a client can tell the damage from the bytes alone. The division
    // rounds down: 1001 bytes would leave 500.
    const Case cases[] = {
        {Fault::Status500, 500, "text/plain", ""},
        {Fault::Garbage, 200, "text/html", ""},
        {Fault::Truncate, 200, "image/png", whole.substr(0, whole.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        BackendServer server({.root = kRoot, .fault = c.fault});
        const Served s = Get(server.Start(), "/pictures/us-one.png");
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.type, c.type);
        if (!c.body.empty()) {
            EXPECT_EQ(s.body, c.body);
        }
    }
}

TEST(Backend, GeolocationAnswersWithTheChosenCountry) {
    struct Case {
        std::string country;
        bool hasCode;
        std::string name;
    };
    // The code is echoed as given, and a code without a known name serves as its own name: "tr" in
    // small letters is not Turkey, and "ZZ" stays "ZZ". With "none" the reply has no country_code
    // at all but still carries a name.
    const Case cases[] = {{"TR", true, "Turkey"}, {"US", true, "United States"}, {"DE", true, "Germany"},
                          {"tr", true, "tr"},     {"ZZ", true, "ZZ"},            {"none", false, "Nowhere"}};
    for (const Case& c : cases) {
        BackendServer server({.root = kRoot, .country = c.country});
        const int port = server.Start();
        ASSERT_GT(port, 0);
        const auto reply = GetJson(port, "/geolocation");
        EXPECT_EQ(reply.contains("country_code"), c.hasCode) << c.country;
        if (c.hasCode) {
            EXPECT_EQ(reply["country_code"], c.country);
        }
        EXPECT_EQ(reply["country_name"], c.name) << c.country;
        for (const auto& [key, value] : reply.items()) EXPECT_TRUE(value.is_string()) << key << " is a text";
    }
}

TEST(Backend, OnlyFilesUnderTheRootAreServed) {
    BackendServer server({.root = kRoot});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    // The paths miss in different ways: absent files, another extension, a step to the parent
    // folder, an encoded slash, an empty file name and a doubled slash.
    for (const char* path : {"/missing.json", "/pictures/missing.png", "/settings.txt", "/promo.json",
                             "/../assets/backend/settings.json", "/pictures/..%2Fsettings.json", "/.json",
                             "/promo//local.json"}) {
        EXPECT_EQ(Get(port, path).status, 404) << path;
    }
    // Neither of these paths has a file extension, yet both must be answered.
    EXPECT_EQ(Get(port, "/links/us-one").status, 200);
    EXPECT_EQ(Get(port, "/").status, 200);
}

TEST(Backend, FaultsMisbehaveAsNamed) {
    struct Case {
        Fault fault;
        bool followRedirects;
        int status;  // 0: no reply at all
    };
    // The redirect loop appears twice. A client that does not follow sees the 302; one that
    // follows gives up at its redirect limit and ends without a reply, hence status 0.
    const Case cases[] = {
        {Fault::Status500, false, 500}, {Fault::Garbage, false, 200}, {Fault::Truncate, false, 200},
        {Fault::RedirectLoop, false, 302}, {Fault::RedirectLoop, true, 0}, {Fault::Drop, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        BackendServer server({.root = kRoot, .fault = c.fault});
        const int port = server.Start();
        ASSERT_GT(port, 0);
        const Served s = Get(port, "/settings.json", c.followRedirects);
        EXPECT_EQ(s.status, c.status);
        // At least one, not exactly one, because a client that follows the loop may ask for the
        // same path again.
        EXPECT_GE(server.RequestCount("/settings.json"), 1) << "faulty answers are counted too";
        if (c.fault == Fault::Garbage) {
            EXPECT_EQ(s.type, "text/html");
            EXPECT_FALSE(nlohmann::json::accept(s.body));
        }
        // Rebuilds the expected bytes from the file. The addresses are filled in before the text
        // is halved: ${BASE} is 7 characters and its replacement has another length, so halving
        // first would cut at a different place.
        if (c.fault == Fault::Truncate) {
            std::ifstream file(kRoot / "settings.json");
            std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            for (size_t at; (at = document.find("${BASE}")) != std::string::npos;)
                document.replace(at, 7, server.BaseUrl());
            EXPECT_EQ(s.body, document.substr(0, document.size() / 2));
            EXPECT_FALSE(nlohmann::json::accept(s.body));
        }
        if (c.fault == Fault::RedirectLoop && c.followRedirects) {
            EXPECT_EQ(s.error, httplib::Error::ExceedRedirectCount);
        }
        if (c.fault == Fault::Drop) {
            EXPECT_NE(s.error, httplib::Error::Success);
        }
    }
}

TEST(Backend, SlowRepliesComeLateAndStopDoesNotWaitForThem) {
    // The delay of 400 ms lies between the two timeouts used below, 100 ms and 5 s, so the first
    // request must fail and the second succeed.
    BackendServer server({.root = kRoot, .fault = Fault::Slow, .slowDelay = std::chrono::milliseconds(400)});
    const int port = server.Start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(Get(port, "/settings.json", false, std::chrono::milliseconds(100)).status, 0) << "too slow for 0.1 s";
    EXPECT_EQ(Get(port, "/settings.json", false, std::chrono::seconds(5)).status, 200);

    server.options().slowDelay = std::chrono::minutes(5);
    server.Stop();
    ASSERT_GT(server.Start(port), 0) << "the same port can be taken again";
    // The loop below waits for this thread's request, the third after the two above, so it relies
    // on the count continuing across the restart. Stopping earlier might find no handler asleep,
    // and the test would prove nothing.
    std::thread client([port] { Get(port, "/settings.json", false, std::chrono::minutes(1)); });
    while (server.RequestCount("/settings.json") < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Stop();  // would hang for five minutes if the slow handler were not woken
    // A std::thread that is still joinable when destroyed ends the whole process, so the join must
    // come before the test returns.
    client.join();
}

TEST(Backend, APortIsNeverSharedButCanBeTakenAgainAfterAStop) {
    BackendServer first({.root = kRoot});
    const int port = first.Start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(Get(port, "/settings.json").status, 200);
    // Start reports a taken port as 0. Both settings are tried because the dropping server uses
    // another kind of listener, which has to refuse a shared port too.
    for (Fault fault : {Fault::None, Fault::Drop}) {
        BackendServer second({.root = kRoot, .fault = fault});
        EXPECT_EQ(second.Start(port), 0) << FaultName(fault) << ": the port is taken";
    }
    // Both kinds of listener take the port back from each other at once.
    for (Fault fault : {Fault::Drop, Fault::None, Fault::Drop}) {
        first.Stop();
        // The fault is changed while the server is stopped, so that the next Start opens the
        // matching kind of listener. The server began by answering 200, so the sequence changes
        // kind at each step: to dropping, back, and to dropping again.
        first.options().fault = fault;
        EXPECT_EQ(first.Start(port), port) << FaultName(fault);
        EXPECT_EQ(Get(port, "/settings.json").status, fault == Fault::Drop ? 0 : 200);
    }
}

TEST(Backend, FaultNamesRoundTrip) {
    for (const char* name : {"none", "slow", "500", "garbage", "truncate", "redirect-loop", "drop"}) {
        const auto fault = ParseFault(name);
        ASSERT_TRUE(fault) << name;
        EXPECT_STREQ(FaultName(*fault), name);
    }
    // An unknown name gives an empty result, not a default fault. For countries, "none" is
    // accepted although it is not a two-letter code.
    EXPECT_FALSE(ParseFault("timeout"));
    EXPECT_FALSE(IsValidCountry("T1"));
    EXPECT_FALSE(IsValidCountry(""));
    EXPECT_TRUE(IsValidCountry("none"));
}

// --- the binary

struct Child {
    // A running server binary and the read end of its standard output. Wait must be called once
    // for it, to collect the process and close the stream.
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Starts the binary with its standard output on a pipe. The arguments are taken by value because
// argv needs writable strings that stay alive until posix_spawn returns.
Child Spawn(std::vector<std::string> args) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The program name goes in before any pointer is taken, since the insertion moves the strings
    // and would leave earlier pointers dangling.
    args.insert(args.begin(), DEADAXLE_BACKEND_BINARY);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    EXPECT_EQ(posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copy of the write end. Otherwise a child that exits without printing
    // would leave fgets waiting for ever, as the pipe would never report its end.
    close(pipeFds[1]);
    c.out = fdopen(pipeFds[0], "r");
    return c;
}

// Returns the exit code, or -1 when a signal ended the process.
int Wait(Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    fclose(c.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BackendBinary, PrintsItsPortFirstServesAndEndsOnSigterm) {
    Child c = Spawn({"--port", "0", "--root", kRoot.string(), "--country", "TR"});
    char line[64] = {};
    // Port 0 lets the system choose, so this line is how the test learns the port. fgets blocks
    // until the line is there, and the requests follow at once, so the server must be listening by
    // the time it prints.
    ASSERT_NE(fgets(line, sizeof line, c.out), nullptr);
    const int port = std::atoi(line);
    ASSERT_GT(port, 0) << line;
    EXPECT_EQ(GetJson(port, "/geolocation")["country_code"], "TR");
    EXPECT_EQ(GetJson(port, "/settings.json")["TR"]["AdmobAppId"], "dev-app-TR");
    kill(c.pid, SIGTERM);
    // A process killed by an unhandled SIGTERM would give -1 here, so 0 shows that the binary
    // catches the signal and ends in order.
    EXPECT_EQ(Wait(c), 0);
}

TEST(BackendBinary, BadOptionsAreErrors) {
    // Each entry is one option and its value, which the failure message relies on. Port 70000 is
    // above the limit of 65535, and the last two entries give --export and --base-url without each
    // other.
    for (std::vector<std::string> args : {std::vector<std::string>{"--fault", "sometimes"},
                                          {"--country", "T1"},
                                          {"--root", "/no/such/folder"},
                                          {"--port", "70000"},
                                          {"--export", "/nonexistent/tree"},
                                          {"--base-url", "http://h"}}) {
        Child c = Spawn(args);
        EXPECT_NE(Wait(c), 0) << args[0] << " " << args[1];
    }
}

}  // namespace
}  // namespace backend
