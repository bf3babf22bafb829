// deadaxle-backend: the development backend on 127.0.0.1 (see BackendServer.h).
// The first line of output is the port it listens on; then one line per request.
// Ends on SIGINT or SIGTERM.
//
// With --export DIR it serves nothing: it writes its content as a static tree for
// the address given by --base-url (see StaticExport.h) and ends.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "platform/cli/ManualPage.h"
#include "tools/backend/BackendServer.h"
#include "tools/backend/StaticExport.h"

namespace {

// The installed content beside the installed program, else the source tree's.
std::string DefaultRoot() {
    std::error_code ec;
    // This link names the running program itself, so the lookup works from whatever folder the
    // tool is started in. The installed root is joined to the program's folder, and
    // lexically_normal folds any ".." in the text without touching the disk.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = (exe.parent_path() / DEADAXLE_INSTALLED_BACKEND_ROOT).lexically_normal();
        // The presence of settings.json is what marks the folder as content. With the error_code
        // form a failed check counts as absent instead of throwing, and the compiled-in path is
        // used.
        if (std::filesystem::is_regular_file(installed / "settings.json", ec)) return installed.string();
    }
    return DEADAXLE_BACKEND_ROOT;
}

// The manual page's prose; its options are the command line's own.
cli::ManualPage BackendManualPage() {
    cli::ManualPage page;
    page.name = "deadaxle-backend";
    page.summary = "development backend and static export of Dead Axle's remote documents";
    page.version = DEADAXLE_VERSION;
    page.date = DEADAXLE_RELEASE_DATE;
    // Adjacent literals join into one string, so only the commas separate the three entries;
    // dropping one would merge two paragraphs without an error. The port is written out here by
    // hand, while the option takes its default from backend::kDefaultPort.
    page.description = {
        "deadaxle-backend stands in for the remote services of deadaxle(6) while developing and testing. It "
        "listens on 127.0.0.1 only and serves the remote settings document, the promotion documents and their "
        "pictures from its content folder, answers the geolocation request with a chosen country, and can "
        "misbehave on purpose (--fault) so that the game's fallbacks can be watched. The first line it prints is "
        "the port it listens on, then one line per request; it ends on SIGINT or SIGTERM.",
        "The game's default addresses point at port 47810, the default here, so a game started on the same "
        "machine reads its settings and promotions from this server.",
        "With --export it serves nothing: it writes every document and picture as a static tree for the address "
        "given by --base-url, to be served by any web server, and ends.",
    };
    page.seeAlso = {"deadaxle(6)"};
    return page;
}

// --export: the content as a static tree, then the exit status.
int Export(const std::string& root, const std::string& exportDir, const std::string& baseUrl,
           const std::string& country, const std::string& web) {
    // The option setup makes --base-url require --export but not the reverse, so the reverse is
    // tested here. Status 2 means a wrong command line, 1 an export that failed.
    if (baseUrl.empty()) {
        std::cerr << "--export needs --base-url, the address the tree will be served at "
                     "(such as https://cdn.example.com/deadaxle)\n";
        return 2;
    }
    const auto result =
        backend::ExportStaticTree({.root = root, .dir = exportDir, .baseUrl = baseUrl, .country = country, .web = web});
    // Warnings are printed before the result is examined, so they show for a failed export too.
    for (const std::string& warning : result.warnings) std::cerr << "Warning: " << warning << "\n";
    if (!result.ok) {
        std::cerr << "Export failed: " << result.error << "\n";
        return 1;
    }
    std::printf("Exported %zu files to %s for %s (see README.md there)\n", result.files.size(), exportDir.c_str(),
                backend::TrimBaseUrl(baseUrl).c_str());
    return 0;
}

}  // namespace

// Works in a fixed order: parse, manual page, checks of the values the parser does not judge, then
// either the export or the server. The server branch blocks until a stop signal arrives.
int main(int argc, char** argv) {
    CLI::App app{"Dead Axle development backend: remote settings, promotions, pictures and geolocation"};
    int port = backend::kDefaultPort;
    // Worked out before parsing, so --root simply overwrites it. The directory check runs on a
    // value given on the command line, not on this default.
    std::string root = DefaultRoot();
    std::string country = "GB";
    std::string fault = "none";
    double slowSeconds = 10;
    app.add_option("--port", port, "Port on 127.0.0.1 (0: a free port)")->check(CLI::Range(0, 65535));
    app.add_option("--root", root, "Folder of the documents and pictures")->check(CLI::ExistingDirectory);
    app.add_option("--country", country, "Country code of the geolocation answer (\"none\": no code)");
    app.add_option("--fault", fault, "none, slow, 500, garbage, truncate, redirect-loop or drop");
    auto* slow = app.add_option("--slow-seconds", slowSeconds, "Delay of the slow fault")->check(CLI::Range(0.0, 600.0));
    std::string web;
    app.add_option("--web", web,
                   "The browser build's page in this folder (build/web/app): served under /play/, or written there "
                   "by --export")
        ->check(CLI::ExistingDirectory);
    std::string exportDir;
    std::string baseUrl;
    auto* exportOption =
        app.add_option("--export", exportDir, "Write the content as a static tree in this new or empty folder and end");
    app.add_option("--base-url", baseUrl, "With --export: the http(s) address the tree will be served at")
        ->needs(exportOption);
    // These three only matter to a running server, so combining them with --export is a parse
    // error. --port and --fault are looked up by name here and must already be added; --root,
    // --country and --web serve both modes.
    exportOption->excludes("--port", "--fault", slow);
    std::string manualPage;
    cli::AddManualPageOption(app, manualPage);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help also arrives as an exception; exit prints the fitting text and returns 0 for
        // help, nonzero for a real error.
        return app.exit(e);
    }
    // Comes before the checks below, so the page is written whatever --fault and --country hold.
    if (!manualPage.empty()) return cli::WriteManualPage(app, BackendManualPage(), manualPage);
    const auto parsedFault = backend::ParseFault(fault);
    if (!parsedFault) {
        std::cerr << "Unknown --fault \"" << fault << "\": use none, slow, 500, garbage, truncate, redirect-loop or drop\n";
        return 2;
    }
    // Checked ahead of the export branch because the country goes into the exported tree as well
    // as into the server's answers.
    if (!backend::IsValidCountry(country)) {
        std::cerr << "Bad --country \"" << country << "\": give 1 to 8 letters, such as TR, US or GB, or none\n";
        return 2;
    }

    // An empty exportDir is how the absence of --export is recognised.
    if (!exportDir.empty()) return Export(root, exportDir, baseUrl, country, web);

    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask from the thread that creates them. Without the block, a
    // signal's default action would end the process before Stop could run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The delay is cut to whole milliseconds: 0.25 seconds gives 250, and the upper limit of 600
    // gives 600000.
    backend::BackendServer server({.root = root,
                                   .country = country,
                                   .fault = *parsedFault,
                                   .slowDelay = std::chrono::milliseconds(long(slowSeconds * 1000)),
                                   .web = web});
    // Set before Start, so that the first request is already reported. The flush per line matters
    // when stdout is a pipe, where output would otherwise sit in the buffer.
    server.onRequest = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    // The result is the port really in use, which differs from the requested one for --port 0.
    // Zero is never a usable port, so it can stand for failure.
    const int bound = server.Start(port);
    if (bound == 0) {
        std::cerr << "Cannot listen on 127.0.0.1:" << port << " (in use?)\n";
        return 1;
    }
    std::printf("%d\nServing %s on %s (country %s, fault %s)\n", bound, root.c_str(), server.BaseUrl().c_str(),
                country.c_str(), backend::FaultName(*parsedFault));
    if (!web.empty()) std::printf("The browser build: open %s/play/index.html\n", server.BaseUrl().c_str());
    // The program goes to sleep next; unflushed, a script reading the port through a pipe would
    // wait for it.
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here until one of the two signals is pending. Which one came makes no
    // difference: both lead to Stop and status 0.
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
