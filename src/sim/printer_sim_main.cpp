// lomvara-printer-sim: a printer on a pseudo-terminal. Prints the port to connect to, then
// every chunk that arrives (seconds since start, line speed, bytes), until Ctrl+C.
//
//   lomvara-printer-sim                      answers the status probe at any speed
//   lomvara-printer-sim --answer-at 9600,19200   answers only at these speeds
//   lomvara-printer-sim --silent             never answers

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/version.h"
#include "protocol/command_set.h"
#include "sim/pty_printer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

struct Options {
    enum class Answer { Always, Never, AtSpeeds } answer = Answer::Always;
    std::vector<int> speeds;
};

std::optional<std::vector<int>> ParseSpeeds(std::string_view text) {
    std::vector<int> speeds;
    std::stringstream stream{std::string(text)};
    for (std::string item; std::getline(stream, item, ',');) {
        const auto speed = lomvara::LeadingDecimalNumber(item);
        if (!speed || *speed <= 0) return std::nullopt;
        speeds.push_back(*speed);
    }
    if (speeds.empty()) return std::nullopt;
    return speeds;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--silent") {
            options.answer = Options::Answer::Never;
        } else if (argument == "--answer-at" && i + 1 < argc) {
            const auto speeds = ParseSpeeds(argv[++i]);
            if (!speeds) return std::nullopt;
            options.answer = Options::Answer::AtSpeeds;
            options.speeds = *speeds;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void Configure(lomvara::sim::PtyPrinter& printer, const Options& options) {
    switch (options.answer) {
    case Options::Answer::Always: printer.answerAlways(); break;
    case Options::Answer::Never: printer.answerNever(); break;
    case Options::Answer::AtSpeeds: printer.answerAtSpeeds(options.speeds); break;
    }
}

void PrintChunk(const lomvara::sim::ReceivedChunk& chunk,
                std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::duration<double>(chunk.at - start).count();
    std::printf("%9.3f с  %7d бит/с  %s\n", elapsed, chunk.baudRate,
                lomvara::FormatHex(chunk.bytes).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "lomvara-printer-sim " << lomvara::kVersion << '\n';
        return 0;
    }
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::cerr << "Использование: lomvara-printer-sim [--answer-at СКОРОСТЬ,...|--silent|--version]\n";
        return 2;
    }
    auto printer = lomvara::sim::PtyPrinter::create();
    if (!printer.ok()) {
        std::cerr << printer.error().message << '\n';
        return 1;
    }
    Configure(**printer, *options);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // The path alone on the first line, so a script can read it.
    std::cout << (*printer)->path() << std::endl;
    std::cerr << "Принтер ждёт на этом порту; Ctrl+C завершает.\n";
    const auto start = std::chrono::steady_clock::now();
    std::size_t shown = 0;
    while (!stopRequested) {
        const auto chunks = (*printer)->received();
        for (; shown < chunks.size(); ++shown) PrintChunk(chunks[shown], start);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
