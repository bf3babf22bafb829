// deadaxle-backend: the development backend on 127.0.0.1 (see BackendServer.h).
// The first line of output is the port it listens on; then one line per request.
// Ends on SIGINT or SIGTERM.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>

#include "tools/backend/BackendServer.h"

int main(int argc, char** argv) {
    CLI::App app{"Dead Axle development backend: remote settings, promotions, pictures and geolocation"};
    int port = backend::kDefaultPort;
    std::string root = DEADAXLE_BACKEND_ROOT;
    std::string country = "GB";
    std::string fault = "none";
    double slowSeconds = 10;
    app.add_option("--port", port, "Port on 127.0.0.1 (0: a free port)")->check(CLI::Range(0, 65535));
    app.add_option("--root", root, "Folder of the documents and pictures")->check(CLI::ExistingDirectory);
    app.add_option("--country", country, "Country code of the geolocation answer (\"none\": no code)");
    app.add_option("--fault", fault, "none, slow, 500, garbage, truncate, redirect-loop or drop");
    app.add_option("--slow-seconds", slowSeconds, "Delay of the slow fault")->check(CLI::Range(0.0, 600.0));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    const auto parsedFault = backend::ParseFault(fault);
    if (!parsedFault) {
        std::cerr << "Unknown --fault \"" << fault << "\": use none, slow, 500, garbage, truncate, redirect-loop or drop\n";
        return 2;
    }
    if (!backend::IsValidCountry(country)) {
        std::cerr << "Bad --country \"" << country << "\": give 1 to 8 letters, such as TR, US or GB, or none\n";
        return 2;
    }

    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    backend::BackendServer server({.root = root,
                                   .country = country,
                                   .fault = *parsedFault,
                                   .slowDelay = std::chrono::milliseconds(long(slowSeconds * 1000))});
    server.onRequest = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    const int bound = server.Start(port);
    if (bound == 0) {
        std::cerr << "Cannot listen on 127.0.0.1:" << port << " (in use?)\n";
        return 1;
    }
    std::printf("%d\nServing %s on %s (country %s, fault %s)\n", bound, root.c_str(), server.BaseUrl().c_str(),
                country.c_str(), backend::FaultName(*parsedFault));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    return 0;
}
