// The HTTP client against a real server on 127.0.0.1 started by the test, with
// short limits so that the slow cases stay fast.
#include "platform/runtime/services/Http.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/runtime/core/Engine.h"
#include "tests/platform/runtime/services/TempFolder.h"

namespace rt {
namespace {

using namespace std::chrono_literals;

// gzip of "hello hello hello hello\n".
const unsigned char kGzip[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48,
                               0xcd, 0xc9, 0xc9, 0x57, 0xc8, 0x40, 0x27, 0xb9, 0x00, 0x00, 0x88, 0x59,
                               0x0b, 0x18, 0x00, 0x00, 0x00};

// A file that cannot be opened gives an empty string, which the size checks in SetUp catch for the
// pictures.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 4x3 picture with a distinct colour per pixel, saved as PNG and JPEG.
struct Pictures {
    std::string png, jpeg;
    // The files lie in a local TempFolder, so their bytes are read into the two strings before the
    // constructor ends.
    Pictures() {
        test::TempFolder dir;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint8*>(s->pixels);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Rows are stepped by pitch rather than by 4 * 4 = 16 bytes, because SDL may pad
                // the rows of a surface.
                Uint8* p = px + y * s->pitch + x * 4;
                // The largest values are 3 * 60 = 180 and 2 * 100 = 200, so nothing wraps in a
                // byte. The pixel at x 3, y 2 becomes 180, 200, 200, 255, which the picture test
                // looks for.
                p[0] = Uint8(x * 60), p[1] = Uint8(y * 100), p[2] = 200, p[3] = 255;
            }
        IMG_SavePNG(s, (dir / "p.png").c_str());
        IMG_SaveJPG(s, (dir / "p.jpg").c_str(), 95);
        SDL_FreeSurface(s);
        png = ReadFile(dir / "p.png");
        jpeg = ReadFile(dir / "p.jpg");
    }
};

// Gives each test its own server: SetUp registers the routes, binds a port and runs the listen
// loop on a second thread, and TearDown ends that loop and joins the thread. The handlers run on
// the server's threads while the test drives the client, and they report back through the
// fixture's members.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test server is local; a proxy from the environment must not get in between.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        // Made once, by the first SetUp, and shared by later tests. Being static, it can be used
        // by the picture handler without a capture.
        static const Pictures pictures;
        // The picture route overwrites PNG bytes 16 to 23, so a shorter file, or an empty one
        // after a failed save, must stop the test here.
        ASSERT_GT(pictures.png.size(), 24u);
        ASSERT_GT(pictures.jpeg.size(), 4u);

        server.Get("/text", [this](const httplib::Request& req, httplib::Response& res) {
            userAgent = req.get_header_value("User-Agent");
            acceptEncoding = req.get_header_value("Accept-Encoding");
            res.set_content("hello, driver", "text/plain");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("it broke", "text/plain");
        });
        // Answers with whatever status the path names, which lets a test probe both sides of a
        // boundary.
        server.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        server.Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                // One byte and then a pause of up to a second keeps the reply far below the 100
                // bytes per second that Quick asks for. A failed write means the client has gone,
                // and returning false ends the reply.
                if (!sink.write("x", 1)) return false;
                // The pause is split into 100 ms slices so that the handler notices stopping soon
                // and does not hold up the join in TearDown.
                for (int i = 0; i < 10 && !stopping; ++i) std::this_thread::sleep_for(100ms);
                return !stopping.load();
            });
        });
        // A chunked reply carries no Content-Length, so the client can find out that it is too
        // large only by counting what arrives. The next route announces its 3 MiB in the header
        // instead.
        server.Get("/chunked-large", [](const httplib::Request& req, httplib::Response& res) {
            const size_t total = std::stoul(req.get_param_value("size"));
            res.set_chunked_content_provider("text/plain", [total](size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                // The last piece is shortened to reach the exact size: 2097152 is 32 full pieces,
                // and 2500000 is 38 full pieces and 9632 bytes.
                const std::string chunk(std::min<size_t>(64 * 1024, total - offset), 'a');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.Get("/announced-large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(3 * 1024 * 1024, 'b'), "text/plain");
        });
        // Replies compressed whatever the request asked for; the client is expected to report this
        // instead of handing out compressed bytes as text.
        server.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(std::string(reinterpret_cast<const char*>(kGzip), sizeof kGzip), "text/plain");
        });
        server.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
            // Counts the requests that arrive, so that the test can bound how many redirects were
            // followed.
            ++loopHits;
            res.set_redirect("/loop");
        });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
        server.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        // The bad pictures are copies of the good ones with a few header bytes changed, so each
        // differs in one respect only. A name that matches no branch gets an empty body.
        server.Get("/picture/(\\w+)", [](const httplib::Request& req, httplib::Response& res) {
            const std::string which = req.matches[1];
            std::string body;
            if (which == "png") body = pictures.png;
            else if (which == "jpeg") body = pictures.jpeg;
            else if (which == "huge") {
                body = pictures.png;  // the same file with an IHDR claiming 60000x60000
                // A PNG starts with an 8-byte signature, a 4-byte chunk length and the type IHDR,
                // so the width is at bytes 16 to 19 and the height at 20 to 23, high byte first;
                // 0xea60 is 60000. The chunk's checksum is left as it was, so an error that names
                // the size shows that the size was checked before the damage.
                const unsigned char side[4] = {0x00, 0x00, 0xea, 0x60};
                body.replace(16, 4, reinterpret_cast<const char*>(side), 4);
                body.replace(20, 4, reinterpret_cast<const char*>(side), 4);
            } else if (which == "wide" || which == "tall") {
                // One side just over the limit, the other as it was (4x3).
                body = pictures.png;
                const unsigned char over[4] = {0x00, 0x00, 0x10, 0x01};  // 4097
                // Offset 16 gives 4097x3 and offset 20 gives 4x4097.
                body.replace(which == "wide" ? 16 : 20, 4, reinterpret_cast<const char*>(over), 4);
            } else if (which == "jpegwide" || which == "jpegtall") {
                body = pictures.jpeg;
                const size_t frame = body.find("\xff\xc0");  // the baseline frame: length, precision, height, width
                // From the marker, two bytes of marker, two of length and one of precision come
                // first, which puts the height at 5 and the width at 7, two bytes each; 0x1001 is
                // 4097. If no such frame is found the picture stays valid, and the row that
                // expects an error fails.
                if (frame != std::string::npos) body.replace(frame + (which == "jpegwide" ? 7 : 5), 2, "\x10\x01");
            } else if (which == "truncated") body = pictures.png.substr(0, pictures.png.size() / 2);
            else if (which == "gif") body = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 43);
            else if (which == "svg") body = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60000\" height=\"60000\"/>";
            // The type is image/png even for the JPEG, GIF and SVG bodies, so the client has to
            // judge by the bytes.
            res.set_content(body, "image/png");
        });

        // One request per connection: a kept-alive connection would hold stop() for
        // the server's idle timeout.
        server.set_keep_alive_max_count(1);
        // The system picks a free port, and binding before the thread starts means that Url
        // already has the number when the test body runs.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join would hang.
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The order matters: stopping releases a /drip handler from its pause, stop() ends the listen
    // loop, and only then can join return. The last check holds each test to leaving no request in
    // flight.
    void TearDown() override {
        stopping = true;
        server.stop();
        thread.join();
        EXPECT_EQ(Http::InFlight(), 0u);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Short limits; the defaults would make the slow cases take half a minute.
    static HttpOptions Quick() {
        HttpOptions o;
        o.connectTimeout = 1000ms;
        o.timeout = 1500ms;
        // Together with the next line: a transfer that stays under 100 bytes per second for one
        // second is to be cut off.
        o.lowSpeedBytesPerSecond = 100;
        o.lowSpeedTime = 1000ms;
        return o;
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // checks still run after a timeout.
    static void Await(const std::shared_ptr<HttpRequest>& r) { ASSERT_TRUE(Http::PumpUntilDone(*r, 10s)) << r->url(); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Set on the test's thread and read by the /drip handler on a server thread, hence atomic;
    // loopHits crosses threads the other way.
    std::atomic<bool> stopping{false};
    std::atomic<int> loopHits{0};
    std::string userAgent, acceptEncoding;
};

TEST_F(HttpTest, OutcomesOfTextRequests) {
    // The size rows place the default text limit: exactly 2 MiB (2097152) passes, while 2500000
    // bytes and 3 MiB fail. A reply that is refused for its content still reports the 200 it came
    // with, and a redirect that is not followed reports 302.
    struct Case {
        std::string path;
        HttpResult result;
        long status;
        std::string text;   // expected body, when checked
        std::string error;  // a part of the error text
    } cases[] = {
        {"/text", HttpResult::Success, 200, "hello, driver", ""},
        {"/hop", HttpResult::Success, 200, "hello, driver", ""},
        {"/missing", HttpResult::ProtocolError, 404, "no such thing", "404"},
        {"/broken", HttpResult::ProtocolError, 500, "it broke", "500"},
        // The boundary: from 400 on a reply is a protocol error, below it a success.
        {"/status/399", HttpResult::Success, 399, "status 399", ""},
        {"/status/400", HttpResult::ProtocolError, 400, "status 400", "HTTP 400"},
        {"/chunked-large?size=2097152", HttpResult::Success, 200, std::string(2 * 1024 * 1024, 'a'), ""},
        {"/chunked-large?size=2500000", HttpResult::DataProcessingError, 200, "", "larger than"},
        {"/announced-large", HttpResult::DataProcessingError, 200, "", "larger than"},
        {"/gzip", HttpResult::DataProcessingError, 200, "", "gzip"},
        {"/loop", HttpResult::ConnectionError, 302, "", "redirect"},
        {"/to-file", HttpResult::ConnectionError, 302, "", "file"},
    };
    // All in flight at once, with the default limits: none of these is slow, and the
    // test server's small listen backlog can make a connection wait for a SYN resend.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const auto& c : cases) requests.push_back(Http::Get(Url(c.path)));
    // requests[i] belongs to cases[i], as both follow the order of the table.
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const auto& r = requests[i];
        SCOPED_TRACE(c.path);
        Await(r);
        EXPECT_EQ(r->result(), c.result) << HttpResultName(r->result()) << ": " << r->error();
        EXPECT_EQ(r->responseCode(), c.status);
        // A protocol error keeps its body, while the other failures must leave the text empty.
        // EXPECT_TRUE on the comparison keeps a failure from printing two bodies of 2 MiB.
        if (c.result == HttpResult::Success || c.result == HttpResult::ProtocolError) EXPECT_TRUE(r->text() == c.text);
        else EXPECT_TRUE(r->text().empty());
        // An empty string is found at position 0 of any text, so rows with no expected error ask
        // nothing here.
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        // Progress has to reach 1 for failed requests as well, so that whoever waits on it comes
        // to an end.
        EXPECT_EQ(r->Progress(), 1.0f);
    }
    EXPECT_EQ(userAgent, Http::UserAgent());
    EXPECT_EQ(userAgent.rfind("DeadAxle/", 0), 0u);
    EXPECT_TRUE(acceptEncoding.empty()) << "asked for " << acceptEncoding;
    // Six hits are the first request and at most five followed redirects.
    EXPECT_LE(loopHits.load(), 6);
}

// No request is pumped here: Get has to return an object that is already finished and carries an
// error, not a null pointer.
TEST_F(HttpTest, AddressesOtherThanHttpAreRefusedAtOnce) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address", ""}) {
        SCOPED_TRACE(url);
        const auto r = Http::Get(url);
        EXPECT_TRUE(r->IsDone());
        EXPECT_EQ(r->result(), HttpResult::ConnectionError);
        EXPECT_FALSE(r->error().empty());
    }
}

TEST_F(HttpTest, UnreachableAndStalledServersEndAsConnectionErrors) {
    // A port nobody listens on.
    const int refused = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname then reads which one it was.
    // Closing the socket leaves a number where a connection is refused.
    ASSERT_EQ(bind(refused, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(refused, reinterpret_cast<sockaddr*>(&addr), &len);
    const int refusedPort = ntohs(addr.sin_port);
    close(refused);

    // A server that accepts connections (the kernel does) and never answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    // addr still holds the refused port, so it is cleared to get a newly chosen one.
    addr.sin_port = 0;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    // getsockname writes the length back, so it is set again before each call.
    len = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    const int silentPort = ntohs(addr.sin_port);

    HttpOptions slowCut = Quick();
    slowCut.timeout = 10s;  // so that only the low-speed cut-off can end the drip

    // The three requests are started together, so the time taken is close to that of the slowest,
    // not the sum.
    const auto start = std::chrono::steady_clock::now();
    const auto r1 = Http::Get("http://127.0.0.1:" + std::to_string(refusedPort) + "/", Quick());
    const auto r2 = Http::Get("http://127.0.0.1:" + std::to_string(silentPort) + "/", Quick());
    const auto r3 = Http::Get(Url("/drip"), slowCut);
    Await(r1);
    Await(r2);
    Await(r3);
    const auto took = std::chrono::steady_clock::now() - start;
    // The silent socket stays open until r2 has ended; closing it sooner would reset the
    // connection and hide the timeout.
    close(silent);

    for (const auto* r : {&r1, &r2, &r3}) {
        EXPECT_EQ((*r)->result(), HttpResult::ConnectionError) << (*r)->url();
        EXPECT_TRUE((*r)->text().empty());
    }
    // No reply came, so there is no status to report.
    EXPECT_EQ(r1->responseCode(), 0);
    // Leaving out the first letter matches both "Timeout" and "timeout".
    EXPECT_NE(r2->error().find("imeout"), std::string::npos) << r2->error();
    EXPECT_NE(r3->error().find("too slow"), std::string::npos) << r3->error();
    // The timeout of r3 alone would allow 10 seconds, so ending within 6 confirms that the
    // low-speed limit cut it off.
    EXPECT_LT(took, 6s);
}

TEST_F(HttpTest, PicturesArePngOrJpegWithinTheSizeLimit) {
    struct Case {
        const char* which;
        HttpResult result;
        const char* error;
    } cases[] = {
        {"png", HttpResult::Success, ""},
        {"jpeg", HttpResult::Success, ""},
        {"huge", HttpResult::DataProcessingError, "60000x60000"},
        // Each side is held to the limit on its own, before anything is decoded.
        {"wide", HttpResult::DataProcessingError, "a picture of 4097x3"},
        {"tall", HttpResult::DataProcessingError, "a picture of 4x4097"},
        {"jpegwide", HttpResult::DataProcessingError, "a picture of 4097x3"},
        {"jpegtall", HttpResult::DataProcessingError, "a picture of 4x4097"},
        {"truncated", HttpResult::DataProcessingError, "damaged"},
        {"gif", HttpResult::DataProcessingError, "not a PNG or JPEG"},
        {"svg", HttpResult::DataProcessingError, "not a PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        const auto r = Http::GetPicture(Url(std::string("/picture/") + c.which), Quick());
        Await(r);
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_NE(r->error().find(c.error), std::string::npos) << r->error();
        if (c.result != HttpResult::Success) {
            // A refused picture leaves no partly decoded image behind.
            EXPECT_EQ(r->picture(), nullptr);
            continue;
        }
        const auto pic = r->picture();
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->width, 4);
        EXPECT_EQ(pic->height, 3);
        // 4 by 3 pixels of 4 bytes make 48, so the rows are stored without padding.
        ASSERT_EQ(pic->pixels.size(), 4u * 3u * 4u);
        // Pixel (3, 2), RGBA, top row first; JPEG is lossy.
        const uint8_t* p = &pic->pixels[(2 * 4 + 3) * 4];
        // PNG is lossless and must match exactly; the JPEG may be off by up to 24 in each colour.
        const int tolerance = std::string(c.which) == "png" ? 0 : 24;
        EXPECT_NEAR(p[0], 180, tolerance);
        EXPECT_NEAR(p[1], 200, tolerance);
        EXPECT_NEAR(p[2], 200, tolerance);
        // JPEG stores no alpha, so its pixels have to come out opaque.
        EXPECT_EQ(p[3], 255);
    }
    // Bytes are not decoded.
    const auto raw = Http::GetBytes(Url("/picture/gif"), Quick());
    Await(raw);
    EXPECT_EQ(raw->result(), HttpResult::Success);
    // The GIF contains zero bytes, so the full 43 also show that the body is not cut at the first
    // of them.
    EXPECT_EQ(raw->bytes().size(), 43u);
}

// A behaviour that fetches from a timed sequence.
class HttpFetcher : public Behaviour {
    RT_TYPE(HttpFetcher, Behaviour)
public:
    std::string url;
    // Stays InProgress until Fetch resumes after its wait, which is what the test's loop watches
    // for.
    HttpResult seen = HttpResult::InProgress;
    std::string text;
    std::shared_ptr<HttpRequest> pending;
    // Suspends at co_await until the request is finished, then copies the outcome into the fields.
    // The local shared pointer keeps the request alive while the routine is suspended.
    Routine Fetch() {
        auto request = Http::Get(url);
        pending = request;
        co_await request;
        seen = request->result();
        text = request->text();
    }
};
RT_REFLECT(HttpFetcher) {}

TEST_F(HttpTest, TimedSequencesAwaitRequestsPumpedByTheSystem) {
    // Declared outside the engine's block so that the request can still be inspected once the
    // engine is gone.
    std::shared_ptr<HttpRequest> stalled;
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    socklen_t len = sizeof addr;
    getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    {
        Engine engine;
        // This test never pumps the request itself; the system moves it on during Frame.
        engine.AddSystem(std::make_unique<HttpSystem>());
        auto* fetcher = engine.CreateObject("Fetcher")->AddComponent<HttpFetcher>();
        fetcher->url = Url("/text");
        fetcher->StartRoutine(fetcher->Fetch());
        EXPECT_EQ(fetcher->seen, HttpResult::InProgress);
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (fetcher->seen == HttpResult::InProgress && std::chrono::steady_clock::now() < until) {
            // Each pass runs one frame, and the short sleep leaves the server's thread time to
            // answer. The 10 second bound turns a request that never ends into a failed check
            // instead of a hang.
            engine.Frame(0.016);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(fetcher->seen, HttpResult::Success);
        EXPECT_EQ(fetcher->text, "hello, driver");

        // The silent socket never answers, so this request is still open when the block ends and
        // the engine is destroyed.
        stalled = Http::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
        engine.Frame(0.016);
        EXPECT_FALSE(stalled->IsDone());
    }
    // The engine's end takes its requests with it.
    EXPECT_EQ(stalled->result(), HttpResult::ConnectionError);
    EXPECT_EQ(stalled->error(), "aborted");
    // Closed only after the checks, since an earlier close could end the request with an error
    // other than the abort.
    close(silent);
}

}  // namespace
}  // namespace rt
