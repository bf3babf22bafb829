// The production path of the remote documents, end to end: `deadaxle-backend
// --export` writes a tree, a real nginx serves it on a free loopback port with the
// repository's configuration (its own pid file, logs and temp folders, nothing of
// the system's), and the game runs headless against it once per region. The store
// must then hold the region's settings, and the promotions the region leads to must
// be served. nginx is stopped by its process id.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/services/PrefsStore.h"
#include "services/remote/MRM_JsonDataClass.h"
#include "tests/support/ChildProcess.h"
#include "tools/backend/StaticExport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* const kNginxPlaces[] = {"/usr/sbin/nginx", "/usr/local/sbin/nginx", "/usr/bin/nginx"};

// Tries the fixed places in order and does not search PATH. An empty result makes SetUp skip the
// test instead of failing it.
std::string FindNginx() {
    for (const char* place : kNginxPlaces)
        if (access(place, X_OK) == 0) return place;
    return {};
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts `args`, its output and errors appended to `output`; -1 when it cannot start.
pid_t Start(std::vector<std::string> args, const fs::path& output) {
    // The pointers refer to the strings in args, which live until this function returns.
    // posix_spawn does not search PATH, so the first argument must be a full path.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending lets several runs share one file: the game is started once per region and its
    // output gathers in game.out. Standard error is then made a copy of the same descriptor, so
    // both streams land in the order written.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Blocks until the process ends. A death by signal and a failed wait both give -1, so a comparison
// with 0 accepts nothing but a normal, successful exit.
int WaitFor(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `args` to its end, at most `limit`, its output and errors appended to `output`.
int RunToEnd(std::vector<std::string> args, const fs::path& output, const std::string& waitingFor,
             std::chrono::seconds limit = std::chrono::seconds(60)) {
    const test_support::ChildRun run =
        test_support::RunChild(std::move(args), {.waitingFor = waitingFor, .limit = limit, .withErrors = true});
    std::ofstream(output, std::ios::app) << run.out;
    return run.status;
}

// A port nobody listens on right now.
int FreePort() {
    // Binding to port 0 makes the kernel pick a free port, and getsockname reads back which. The
    // socket is closed again so that nginx can bind the port itself.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    close(fd);
    // The port is held in network byte order and has to be converted. 0 stands for failure, which
    // SetUp checks.
    return ok ? ntohs(addr.sin_port) : 0;
}

// nginx's workers may run as another user: let everyone read the tree.
void OpenForReading(const fs::path& top) {
    // The iterator does not visit the top folder itself, and mkdtemp creates that one for its
    // owner alone, so it is opened first. Folders need the execute bit to be entered, files just
    // the read bit. Adding leaves the existing permissions in place.
    fs::permissions(top, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    for (const auto& entry : fs::recursive_directory_iterator(top))
        fs::permissions(entry.path(),
                        entry.is_directory() ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_read,
                        fs::perm_options::add);
}

// nginx in the foreground under a folder of its own, stopped by its process id.
class Nginx {
public:
    // Writes the configuration and starts nginx with it. The folder must exist already, and the
    // temporary stream closes the file before the start. "daemon off" keeps nginx in the
    // foreground, so the process id from Start is that of nginx itself and can be waited for.
    // Messages from before the configuration is read go to the same error log through -e.
    Nginx(const std::string& binary, const fs::path& folder, const fs::path& tree, int port) : folder(folder) {
        const std::string f = folder.string();
        std::ofstream(folder / "nginx.conf")
            << "daemon off;\nworker_processes 1;\npid " << f << "/nginx.pid;\nerror_log " << f << "/error.log warn;\n"
            << "events { worker_connections 64; }\n"
            << "http {\n  access_log " << f << "/access.log;\n"
            << "  client_body_temp_path " << f << "/client_body;\n  proxy_temp_path " << f << "/proxy;\n"
            << "  fastcgi_temp_path " << f << "/fastcgi;\n  uwsgi_temp_path " << f << "/uwsgi;\n"
            << "  scgi_temp_path " << f << "/scgi;\n"
            // Compression on for everything, as a careless host might have it: the
            // documents must still go out plain.
            << "  gzip on;\n  gzip_min_length 1;\n  gzip_types application/json image/png;\n"
            << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << tree.string() << ";\n"
            << "    include " << DEADAXLE_NGINX_CONF << ";\n  }\n}\n";
        pid = Start({binary, "-p", f, "-c", f + "/nginx.conf", "-e", f + "/error.log"}, folder / "nginx.out");
    }
    ~Nginx() { Stop(); }

    // Waits until it answers; false when it ended or never answered.
    bool WaitUntilServing(int port) {
        // At most 200 rounds with a pause of 50 ms, so about 10 s plus the time spent connecting.
        for (int i = 0; i < 200 && pid > 0; ++i) {
            int status = 0;
            // Looks without blocking whether nginx has already ended, for example over a bad
            // configuration. That call also collects the process, so pid is cleared: the system
            // may reuse the number, and Stop must not signal a stranger.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(std::chrono::milliseconds(200));
            // Any HTTP reply counts, whatever its status; the documents are checked later.
            if (client.Head("/settings.json")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // May be called twice, as the test does it once and the destructor again. Waiting for the exit
    // means that the port is closed when this returns.
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGQUIT);  // graceful: finishes the requests in flight
        WaitFor(pid);
        pid = -1;
    }

    std::string Logs() const { return ReadFile(folder / "nginx.out") + ReadFile(folder / "error.log"); }

private:
    fs::path folder;
    pid_t pid = -1;
};

struct Region {
    const char* key;    // the stored "CountryPromo"; empty: never stored
    const char* block;  // the blocks it reads
};
// The key and the block name can differ: "USA" reads the block "US". The last entry is a player
// whose region was never stored, who gets "OTHER" as well.
const Region kRegions[] = {{"TR", "TR"}, {"USA", "US"}, {"OTHER", "OTHER"}, {"", "OTHER"}};

class NginxStaticTree : public ::testing::Test {
protected:
    void SetUp() override {
        nginx = FindNginx();
        if (nginx.empty())
            GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it): the static tree "
                            "is not tested against a real web server";
        std::string pattern = (fs::temp_directory_path() / "deadaxle-nginx-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        temp = pattern;
        port = FreePort();
        ASSERT_GT(port, 0);
        base = "http://127.0.0.1:" + std::to_string(port);
        // A stand-in for the browser build's page: the export takes it as it is.
        fs::create_directories(temp / "page");
        for (const char* name : backend::kWebPageFiles) std::ofstream(temp / "page" / name) << "page file " << name;
        ASSERT_EQ(RunToEnd({DEADAXLE_BACKEND_BINARY, "--export", (temp / "tree").string(), "--base-url", base,
                            "--country", "TR", "--web", (temp / "page").string()},
                           temp / "export.out", "the export of the tree"),
                  0)
            << ReadFile(temp / "export.out");
        fs::create_directories(temp / "nginx");
        OpenForReading(temp);
    }
    void TearDown() override {
        std::error_code ec;
        if (!temp.empty()) fs::remove_all(temp, ec);
    }

    nlohmann::json Exported(const std::string& path) const {
        return nlohmann::json::parse(ReadFile(temp / "tree" / path));
    }

    std::string nginx;
    fs::path temp;
    int port = 0;
    std::string base;
};

struct Reply {
    int status = 0;
    std::string type, cacheControl, encoding, body;
};

Reply Get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    // Offers compression on purpose: without this header nginx would send plain bodies anyway, and
    // the check for an empty encoding would show nothing.
    auto res = client.Get(path, {{"Accept-Encoding", "gzip, deflate"}});
    if (!res) return {};
    return {res->status, res->get_header_value("Content-Type"), res->get_header_value("Cache-Control"),
            res->get_header_value("Content-Encoding"), res->body};
}

TEST_F(NginxStaticTree, ServesTheTreeAndTheGameStoresEachRegionsSettings) {
    Nginx server(nginx, temp / "nginx", temp / "tree", port);
    ASSERT_TRUE(server.WaitUntilServing(port)) << server.Logs();

    // Content types, caching and no compression, whatever the client offers.
    struct Served {
        std::string path;
        std::string type;
        std::string cacheControl;
        bool forBrowsers;  // may be compressed for the browsers that open it
    };
    const Served served[] = {
        {"/settings.json", "application/json", "public, max-age=300", false},
        {"/promo/local.json", "application/json", "public, max-age=300", false},
        {"/promo/random.json", "application/json", "public, max-age=300", false},
        {"/promo/global.json", "application/json", "public, max-age=300", false},
        {"/pictures/tr-one.png", "image/png", "public, max-age=86400", false},
        {"/geolocation", "application/json", "no-store", false},
        {"/links/tr-one", "text/html; charset=utf-8", "public, max-age=3600", true},
        {"/play/index.html", "text/html; charset=utf-8", "no-cache", true},
        {"/play/deadaxle.js", "application/javascript; charset=utf-8", "no-cache", true},
        {"/play/deadaxle.wasm", "application/wasm", "no-cache", true},
        {"/play/deadaxle.data", "application/octet-stream", "no-cache", true},
    };
    for (const Served& s : served) {
        const Reply r = Get(port, s.path);
        EXPECT_EQ(r.status, 200) << s.path;
        EXPECT_EQ(r.type, s.type) << s.path;
        EXPECT_EQ(r.cacheControl, s.cacheControl) << s.path;
        if (s.forBrowsers) continue;
        EXPECT_EQ(r.encoding, "") << s.path << " must go out uncompressed";
        EXPECT_EQ(r.body, ReadFile(temp / "tree" / s.path.substr(1))) << s.path;
    }
    EXPECT_EQ(nlohmann::json::parse(Get(port, "/geolocation").body)["country_code"], "TR");
    EXPECT_EQ(Get(port, "/README.md").status, 404) << "only the game's files are served";
    EXPECT_EQ(Get(port, "/pictures/none.png").status, 404);

    const nlohmann::json settings = Exported("settings.json");
    for (const Region& region : kRegions) {
        SCOPED_TRACE(std::string("region \"") + region.key + "\"");
        const fs::path dataDir = temp / (std::string("data-") + region.block + region.key);
        if (*region.key) rt::PrefsStore(dataDir).SetString("CountryPromo", region.key);  // as consent leaves it
        ASSERT_EQ(RunToEnd({DEADAXLE_GAME_BINARY, "--headless", "--scene", "Level_MainMenu", "--max-seconds", "15",
                            "--fixed-dt", "0.02", "--data-dir", dataDir.string(), "--settings-url",
                            base + "/settings.json", "--local-promo-url", base + "/promo/local.json",
                            "--random-promo-url", base + "/promo/random.json", "--geo-url",
                            base + "/no-geolocation"},
                           temp / "game.out", "15 s of the main menu against nginx", std::chrono::seconds(240)),
                  0)
            << ReadFile(temp / "game.out");

        rt::PrefsStore store(dataDir);
        const nlohmann::json& block = settings[region.block];
        for (const rt::FieldInfo& f : MRM_Values::StaticType().fields) {
            if (f.name == "DONTCHANCE") continue;  // never stored
            if (f.kind == rt::FieldKind::Bool) {
                EXPECT_EQ(store.GetInt(f.name, -1), block[f.name].get<bool>()) << f.name;
            } else if (f.kind == rt::FieldKind::Int) {
                EXPECT_EQ(store.GetInt(f.name, -1), block[f.name].get<int>()) << f.name;
            } else {
                EXPECT_EQ(store.GetString(f.name, "(none)"), block[f.name].get<std::string>()) << f.name;
            }
        }
        EXPECT_EQ(store.GetInt("SavedGameRemote"), 1);

        // The promotions this region's settings lead to: the random pool, or the
        // fixed block of the global or the local document. Their document and
        // every picture must come from this server.
        const bool random = block["RandomPromoActive"].get<bool>();
        std::string document = base + "/promo/local.json";
        if (random) document = base + "/promo/random.json";
        else if (block["GlobalPromoActive"].get<bool>()) document = block["GlobalPromoURL"].get<std::string>();
        ASSERT_TRUE(document.starts_with(base + "/")) << document;
        const Reply doc = Get(port, document.substr(base.size()));
        ASSERT_EQ(doc.status, 200) << document;
        const std::string member = (random ? "MRMRNDM" : "MRM") + std::string(region.block);
        const nlohmann::json promo = nlohmann::json::parse(doc.body)[member];
        std::vector<std::string> pictures;
        if (random) {
            for (const auto& entry : promo) pictures.push_back(entry["image"]);
            EXPECT_GE(pictures.size(), 4u) << "a pool needs four entries to be drawn from";
        } else {
            for (const rt::FieldInfo& f : MRM_LocalPromo::StaticType().fields)
                if (f.name.ends_with("Image")) pictures.push_back(promo[f.name]);
        }
        for (const std::string& picture : pictures) {
            ASSERT_TRUE(picture.starts_with(base + "/")) << picture;
            const Reply r = Get(port, picture.substr(base.size()));
            EXPECT_EQ(r.status, 200) << picture;
            EXPECT_EQ(r.type, "image/png") << picture;
        }

        // Once the game stores what it fetched of the promotions, that is this block.
        if (!random && store.GetInt("LocalPromoSaved") == 1) {
            for (const rt::FieldInfo& f : MRM_LocalPromo::StaticType().fields) {
                if (f.kind == rt::FieldKind::Bool) {
                    EXPECT_EQ(store.GetInt(f.name, -1), promo[f.name].get<bool>()) << f.name;
                } else {
                    EXPECT_EQ(store.GetString(f.name, "(none)"), promo[f.name].get<std::string>()) << f.name;
                }
            }
        }
        if (random && store.GetInt("RandomPromoSaved") == 1) {
            for (const char* slot : {"One", "Two", "Three", "Four"}) {
                const std::string image = store.GetString(std::string("SavedPromo") + slot + "Image");
                EXPECT_NE(std::find(pictures.begin(), pictures.end(), image), pictures.end()) << slot << ": " << image;
            }
        }
    }

    server.Stop();
    httplib::Client client("127.0.0.1", port);
    EXPECT_FALSE(client.Head("/settings.json")) << "nginx has stopped";
}

}  // namespace
