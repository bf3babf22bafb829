// deadaxle: the game's executable. Parses the command line and hands it to RunGame
// (app/Assembly.h), which builds the engine and runs the frame loop, in a window or
// headless.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <iostream>

#include "app/Assembly.h"
#include "platform/cli/ManualPage.h"
#include "platform/runtime/core/Jobs.h"
#include "platform/runtime/services/DataFolder.h"
#include "platform/runtime/services/PrefsCommand.h"
#include "platform/notify/NotificationsCommand.h"

namespace {

// What the command line says, as CLI11 fills it in.
struct Options {
    bool headless = false;
    bool overlay = false;
    bool touchControls = false;
    bool fullscreen = false;
    std::string screenshot;
    std::string scene;
    // Stays 0 when not given, as with the other numbers here whose zero the command line refuses
    // or treats like leaving the option out.
    long long frames = 0;
    double maxSeconds = 0;
    double fixedDt = 0;
    uint64_t seed = 0;
    // Set as soon as --seed is seen. 0 is a seed like any other, so the value of `seed` can't tell
    // whether the player gave one.
    bool seedSet = false;
    std::string dataDir;
    std::string logFile;
    bool logToTerminal = false;
    std::string assetsDir;
    // The help text of --window-size repeats these two numbers, so change both together.
    int windowWidth = 1280, windowHeight = 720;
    std::string orientation;
    // -1 means not given, because 0 is a real level (Very Low) that the player may ask for.
    int quality = -1;
    int jobs = 0;
    RemoteAddresses remote;
    std::string geoUrl;
    std::string script;
    std::string record;
    std::string adsConfig;
    bool autopilot = false;
    bool campaign = false;
    int wave = 0;
    int zombies = 0;
    bool frameTimes = false;
    std::string traceHash;
    std::string verifyTrace;
};

// "1280x720" into a width and a height, each 64 to 16384 pixels.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    // `used` stays 0 unless the scan gets as far as %n, so a text that stops early can't match its
    // own length below.
    int w = 0, h = 0, used = 0;
    // %n isn't counted in sscanf's result, so a full match gives 2. It stores how many characters
    // were read, which catches a tail: "1280x720px" reads 8 of 10 characters and is refused. %5d
    // takes at most five characters, which keeps the numbers well inside an int; "123456x720"
    // fails because the sixth digit stands where the x should be.
    if (std::sscanf(text.c_str(), "%5dx%5d%n", &w, &h, &used) != 2 || used != int(text.size())) return false;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
    // Written only once both numbers have passed, so a refused text leaves the caller's size as it
    // was.
    width = w;
    height = h;
    return true;
}

// A finite number from `low` (excluded when `lowOpen`) to `high`. CLI11's own
// number checks let "nan" through, since every comparison with it is false.
CLI::Validator FiniteNumber(double low, double high, bool lowOpen) {
    // The bounds are captured by value, since the validator is kept by its option and runs during
    // the parse, long after this function has returned. CLI11 takes an empty string as a pass and
    // any other as the error message.
    return CLI::Validator(
        [=](const std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The whole text must be consumed, so "1.5s" fails. The test for emptiness is needed
            // because strtod leaves `end` at the start of an empty text, which is also its end.
            // Texts such as "inf" and "1e999" do get through here and are stopped by isfinite.
            const bool number = !text.empty() && end == text.c_str() + text.size();
            if (!number || !std::isfinite(v) || v > high || (lowOpen ? v <= low : v < low))
                return fmt::format("expected a finite number {} {} and at most {}", lowOpen ? "above" : "from", low,
                                   high);
            return "";
        },
        "NUMBER");
}

// Turns the parsed values into what RunGame takes. Where the engine has a default of its own
// (frame time, seed, quality, workers), the field is written only if the player gave the option,
// so an "unset" marker such as -1 never reaches the engine. Call it after the parse, when `opt` is
// filled in.
RunOptions ToRunOptions(const Options& opt) {
    RunOptions run;
    run.scene = opt.scene;
    run.frames = opt.frames;
    run.maxSeconds = opt.maxSeconds;
    run.logFile = opt.logFile;
    run.logToTerminal = opt.logToTerminal;
    run.wave = opt.wave;
    run.zombies = opt.zombies;
    run.frameTimes = opt.frameTimes;
    // A reference into `run`, so everything set through `e` is returned with it.
    EngineOptions& e = run.engine;
    e.headless = opt.headless;
    if (opt.fixedDt > 0) e.fixedFrameTime = opt.fixedDt;
    // Tested by the flag and not by the value, so that --seed 0 is passed on as well.
    if (opt.seedSet) e.seed = opt.seed;
    e.dataDir = opt.dataDir;
    e.assetsDir = opt.assetsDir;
    e.services.remote = opt.remote;
    e.services.geoUrl = opt.geoUrl;
    // A screenshot run goes as fast as it can; a game keeps to the frame rate.
    e.window.fullscreen = opt.fullscreen;
    e.window.width = opt.windowWidth;
    e.window.height = opt.windowHeight;
    // Both are off when a screenshot path was given and on otherwise.
    e.window.vsync = e.window.pacing = opt.screenshot.empty();
    e.screenshot = opt.screenshot;
    // With --screenshot and --frames 5 this is 5; without --frames it is 1, the default that the
    // option's help text promises.
    e.screenshotFrames = opt.frames > 0 ? int(opt.frames) : 1;
    e.orientation = opt.orientation;
    // Includes 0, the lowest level; only the -1 of an option not given is left out.
    if (opt.quality >= 0) e.quality = opt.quality;
    if (opt.jobs > 0) e.workers = opt.jobs;
    e.overlay = opt.overlay;
    e.touchControls = opt.touchControls;
    e.script = opt.script;
    e.record = opt.record;
    e.adsConfig = opt.adsConfig;
    // --campaign brings the driver with it, so it works without --autopilot. The wave report below
    // reads this combined value and therefore covers campaign runs too.
    e.autopilot = opt.autopilot || opt.campaign;
    e.campaign = opt.campaign;
    // The campaign is offline: the same seed, frame time and assets give the same
    // run, whatever the network answers and however long it takes.
    e.offline = opt.campaign;
    e.traceHash = opt.traceHash;
    e.verifyTrace = opt.verifyTrace;
    // Nobody watches a headless autopilot run: it reports each wave's result, and a
    // run that began in a wave ends after it. So does one in a browser page, which
    // is how the page is tested.
#ifdef __EMSCRIPTEN__
    const bool reported = true;
#else
    const bool reported = opt.headless;
#endif
    e.waveReport = e.autopilot && reported;
    return run;
}

// The manual page's prose; its options and commands are the command line's own.
cli::ManualPage GameManualPage() {
    cli::ManualPage page;
    page.name = "deadaxle";
    page.summary = "armoured vehicles against waves of zombies";
    page.version = DEADAXLE_VERSION;
    page.date = DEADAXLE_RELEASE_DATE;
    // Two strings: neighbouring literals are joined, and only the comma after "toggles
    // fullscreen." divides them. The keys named here also stand in the help texts of --overlay and
    // --fullscreen.
    page.description = {
        "Dead Axle is a vehicle action game. In the garage you buy armoured vehicles and their weapons with the "
        "coins the waves pay; in a wave you drive into a crowd of zombies in an arena and survive until the last "
        "one falls. Drive with W, S, A and D or the arrow keys, the handbrake is Space; a game controller works too. "
        "P pauses, F1 shows the developer overlay, F12 saves a screenshot and Alt+Enter toggles fullscreen.",
        "Without options the game opens a window in the garage. The options below start it elsewhere, let the "
        "built-in driver play, or run it without a window for tests. The commands prefs and notifications work on "
        "the player's store without starting the game.",
    };
    // In each entry a tab divides the path or unit name from its description.
    page.sections = {
        {"Files",
         {"$XDG_DATA_HOME/deadaxle\tThe player's store and pending reminders (default ~/.local/share/deadaxle; "
          "--data-dir overrides it).",
          "$XDG_STATE_HOME/deadaxle/deadaxle.log\tThe log (default ~/.local/state/deadaxle; in the --data-dir "
          "folder when that is given).",
          "deadaxle-reminders.timer\tThe systemd user timer that runs deadaxle notifications deliver every "
          "quarter of an hour while the player is logged in, so that due reminders are shown."}},
    };
    page.seeAlso = {"deadaxle-backend(6)"};
    return page;
}

// The data folder of the prefs and notifications commands, which run without an
// engine: --data-dir, else the player's default folder.
std::filesystem::path DataFolderOfCommand(const Options& opt) {
    // An empty string can only mean that --data-dir was not given, since the option's own check
    // refuses an empty value. The option has to stand before the command name, as in "deadaxle
    // --data-dir DIR prefs list", because what follows the name belongs to the command.
    return opt.dataDir.empty() ? rt::DefaultDataFolder() : std::filesystem::path(opt.dataDir);
}

// How a run plays: window, driver, inputs, frames, seed, folders.
void AddRunOptions(CLI::App& app, Options& opt, bool& windowed) {
    app.add_flag("--headless", opt.headless, "Run without window, sound or GPU");
    app.add_flag("--autopilot", opt.autopilot, "Let the built-in driver play");
    app.add_flag("--campaign", opt.campaign,
                 "Let the built-in driver play the waves from the garage, shopping between them, until the last is won");
    app.add_option("--ads-config", opt.adsConfig, "Settings of the local test ad network (JSON)")
        ->check(CLI::ExistingFile);
    app.add_option("--script", opt.script, "Play the timed inputs of this JSON file")->check(CLI::ExistingFile);
    // Has no ExistingFile check, unlike --script, because the run writes this file. --trace-hash
    // and --verify-trace differ in the same way.
    app.add_option("--record", opt.record, "Write what the player does to this file, as a script");
    app.add_flag("--overlay", opt.overlay, "Start with the developer overlay shown (F1 toggles it)");
    app.add_flag("--touch-controls", opt.touchControls, "Always show the on-screen driving controls (else after a touch)");
    auto* fullscreen = app.add_flag("--fullscreen", opt.fullscreen, "Open the window fullscreen (Alt+Enter toggles)");
    // Giving both flags is a parse error, whichever comes first.
    app.add_flag("--windowed", windowed, "Open a window (the default)")->excludes(fullscreen);
    auto* screenshot = app.add_option("--screenshot", opt.screenshot,
                                      "Render --frames frames (default 1), save the last as this PNG and exit");
    // The check refuses 0, which leaves 0 in Options::wave to mean that no wave was asked for.
    app.add_option("--wave", opt.wave, "Play this wave (1-based), unlocking it in the store when needed")
        ->check(CLI::PositiveNumber);
    // get_option throws for a name that isn't registered yet, so --wave has to be added before
    // this. The need goes one way: --wave alone is fine, --zombies alone is an error.
    app.add_option("--zombies", opt.zombies, "Fill the --wave played with this many walkers instead of its own zombies")
        ->check(CLI::Range(1, 5000))
        ->needs(app.get_option("--wave"));
    app.add_flag("--frame-times", opt.frameTimes,
                 "Log the engine's frame times while a wave is played, at the end of the run (the wave frame bench)");
    app.add_option("--trace-hash", opt.traceHash, "Write the world's state hash once per second of game time to this file");
    app.add_option("--verify-trace", opt.verifyTrace,
                   "Compare the run with a trace written by --trace-hash; exit status 1 on a difference")
        ->check(CLI::ExistingFile);
    app.add_option("--scene", opt.scene, "Scene of the build list to start in (default: build index 0)");
    app.add_option("--frames", opt.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    // The upper bound is the largest double, so in effect this asks for any finite number from 0
    // up.
    app.add_option("--max-seconds", opt.maxSeconds, "Stop after this many seconds of game time")
        ->check(FiniteNumber(0, std::numeric_limits<double>::max(), false));
    // 0 is excluded and 1 allowed: 0.02 passes, 0 and 1.5 don't. ToRunOptions relies on this when
    // it reads 0 as "not given".
    app.add_option("--fixed-dt", opt.fixedDt, "Fixed frame time in seconds, at most 1 (reproducible runs)")
        ->check(FiniteNumber(0, 1, true));
    // The callback runs during the parse when a value is present, and is what sets seedSet.
    app.add_option("--seed", opt.seed, "Seed of the random generator")->each([&](const std::string&) { opt.seedSet = true; });
    app.add_option("--quality", opt.quality, "Graphics quality level, 0 (Very Low) to 5 (Ultra)")
        ->check(CLI::Range(0, 5));
    // The help text and the check take their limit from the same constant, so they can't drift
    // apart.
    app.add_option("--jobs", opt.jobs, fmt::format("Threads sharing a frame's independent work, 1 (off) to {}", rt::jobs::kMaxWorkers))
        ->check(CLI::Range(1, rt::jobs::kMaxWorkers));
    app.set_version_flag("--version", std::string("deadaxle ") + DEADAXLE_VERSION);
    // Without the check, --data-dir "" (say, from an unset shell variable) would look like no
    // option at all, and the prefs command would work on the player's default store.
    app.add_option("--data-dir", opt.dataDir, "The player's data folder (store, log)")
        ->check(CLI::Validator([](const std::string& dir) { return dir.empty() ? "must not be empty" : ""; }, "DIR"));
    // One text fills two fields, hence a function instead of a bound variable. It can drop the
    // result of ParseWindowSize because CLI11 runs the check below first, and that check makes the
    // same parse.
    app.add_option_function<std::string>(
           "--window-size", [&](const std::string& size) { ParseWindowSize(size, opt.windowWidth, opt.windowHeight); },
           "Size of the window, as WIDTHxHEIGHT (default 1280x720)")
        ->check(CLI::Validator(
            [](const std::string& size) {
                // Scratch values: the check only judges the text and leaves the options alone.
                int w = 0, h = 0;
                return ParseWindowSize(size, w, h) ? "" : "expected WIDTHxHEIGHT, each from 64 to 16384";
            },
            "WxH"));
    app.add_option("--log", opt.logFile, "Write the log to this file");
    app.add_flag("--log-to-terminal", opt.logToTerminal,
                 "Show every log line on the terminal in a window too (else only warnings and errors)");
    app.add_option("--assets", opt.assetsDir, "The assets folder")->check(CLI::ExistingDirectory);
    // A picture needs the GPU that --headless does without. Like --zombies, this looks up an
    // option that must already be registered.
    screenshot->excludes(app.get_option("--headless"));
    app.add_option("--orientation", opt.orientation, "Screen orientation instead of the window's shape")
        ->check(CLI::IsMember({"portrait", "portrait-upside-down", "landscape-left", "landscape-right",
                               "auto-rotation", "unknown"}));
}

// Where the service frame's documents come from.
void AddServiceOptions(CLI::App& app, Options& opt) {
    // Shared by the four addresses below. It looks at the scheme only, in lower case.
    const CLI::Validator httpAddress(
        [](const std::string& url) -> std::string {
            return url.starts_with("http://") || url.starts_with("https://") ? "" : "expected an http:// or https:// address";
        },
        "URL");
    app.add_option("--settings-url", opt.remote.settings, "Address of the remote settings document")->check(httpAddress);
    app.add_option("--local-promo-url", opt.remote.localPromo, "Address of the fixed promotion document")
        ->check(httpAddress);
    app.add_option("--random-promo-url", opt.remote.randomPromo, "Address of the random promotion document")
        ->check(httpAddress);
    app.add_option("--geo-url", opt.geoUrl, "Address of the IP geolocation service")->check(httpAddress);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Dead Axle: armoured vehicles against waves of zombies"};
    // The options added below are bound to these variables by reference and are written only by
    // app.parse, so both must outlive the parse and hold just their defaults until then.
    Options opt;
    bool windowed = false;
    AddRunOptions(app, opt, windowed);
    AddServiceOptions(app, opt);
    // Everything after "prefs" is its own (values such as -5 included).
    CLI::App* prefs = app.add_subcommand(
        "prefs", "Read and edit the store: list | get KEY | set KEY int|float|string VALUE | delete KEY | delete-all");
    prefs->prefix_command();
    CLI::App* notifications = app.add_subcommand(
        "notifications", "Pending reminders: list (with their due times) | deliver (show those that are due)");
    // As with prefs, the words after the name are kept unparsed and handed over through
    // remaining().
    notifications->prefix_command();
    std::string manualPage;
    cli::AddManualPageOption(app, manualPage);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here too, since CLI11 reports them as exceptions: exit
        // prints their text and returns 0. For a real error it prints the message and returns a
        // nonzero status.
        return app.exit(e);
    }
    // Comes before the commands, so a request for the manual page wins over them. It gets `app`
    // because the page's options and commands are read from there.
    if (!manualPage.empty()) return cli::WriteManualPage(app, GameManualPage(), manualPage);
    // True when the command was named on the command line. Both commands return before RunGame, so
    // neither builds an engine.
    if (*prefs) {
        return rt::RunPrefsCommand(DataFolderOfCommand(opt), prefs->remaining(), std::cout, std::cerr);
    }
    if (*notifications) {
        return rt::RunNotificationsCommand(DataFolderOfCommand(opt), notifications->remaining(), std::cout, std::cerr);
    }
    return RunGame(ToRunOptions(opt));
}
