// lomvara-printer-sim: a printer on a pseudo-terminal. Prints the port to connect to, then
// every chunk that arrives (seconds since start, line speed, bytes) and every receipt it
// prints, until Ctrl+C.
//

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/standard_output.h"
#include "base/version.h"
#include "i18n/message.h"
#include "protocol/command_set.h"
#include "protocol/hex_command.h"
#include "sim/paper_picture.h"
#include "sim/paper_roll.h"
#include "sim/pty_printer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }


struct Options {
    enum class Answer { Always, Never, AtSpeeds } answer = Answer::Always;
    std::vector<int> speeds;
    std::chrono::milliseconds replyDelay{0};
    std::chrono::milliseconds busyFor{0};
    lomvara::sim::PaperState paper = lomvara::sim::PaperState::Ok;
    bool coverOpen = false;
    std::optional<std::string> paperDir;  // where the receipts' pictures go
    bool help = false;
};

lomvara::Result<lomvara::sim::PaperState> ParsePaperState(const char* text) {
    using lomvara::sim::PaperState;
    const std::string_view word = text ? text : "";
    if (word == "ok") return PaperState::Ok;
    if (word == "near-end") return PaperState::NearEnd;
    if (word == "out") return PaperState::Out;
    if (word == "out-silent") return PaperState::OutSilent;
    return lomvara::Error{lomvara::ErrorKind::InvalidInput, {lomvara::MessageId::SimPaperStateNeeded, {{"value", word}}}};
}

// A minute is far beyond any printer, and keeps a typo from making one that never answers.
constexpr int kLongestDelayMs = 60000;

lomvara::Result<std::chrono::milliseconds> ParseMilliseconds(std::string_view option,
                                                              const char* text) {
    const auto number = text ? lomvara::ExactDecimalNumber(text) : std::nullopt;
    if (!number || *number < 0 || *number > kLongestDelayMs)
        return lomvara::Error{lomvara::ErrorKind::InvalidInput,
                              {lomvara::MessageId::SimMillisecondsNeeded,
                               {{"option", option}, {"longest", kLongestDelayMs}}}};
    return std::chrono::milliseconds(*number);
}

// Only the speeds a printer can be set to: at any other the printer would never answer,
// and a test built on it would prove nothing.
lomvara::Result<std::vector<int>> ParseSpeeds(std::string_view text) {
    std::vector<int> speeds;
    std::stringstream stream{std::string(text)};
    for (std::string item; std::getline(stream, item, ',');) {
        const auto speed = lomvara::ExactDecimalNumber(item);
        if (!speed || std::ranges::find(lomvara::kLineSpeeds, *speed) == lomvara::kLineSpeeds.end()) {
            return lomvara::Error{lomvara::ErrorKind::InvalidInput,
                                  {lomvara::MessageId::SimNoSuchSpeed,
                                   {{"speed", item}, {"speeds", lomvara::LineSpeedList()}}}};
        }
        speeds.push_back(*speed);
    }
    if (speeds.empty() || text.ends_with(',')) {
        return lomvara::Error{lomvara::ErrorKind::InvalidInput, lomvara::MessageId::SimSpeedsNeeded};
    }
    return speeds;
}

lomvara::Error Refused(lomvara::Message message) {
    return {lomvara::ErrorKind::InvalidInput, lomvara::Lines({std::move(message), lomvara::MessageId::SimSeeHelp})};
}

lomvara::Result<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--silent") {
            options.answer = Options::Answer::Never;
        } else if (argument == "--reply-delay" || argument == "--busy-for") {
            auto delay = ParseMilliseconds(argument, i + 1 < argc ? argv[++i] : nullptr);
            if (!delay.ok()) return Refused(delay.error().message);
            (argument == "--reply-delay" ? options.replyDelay : options.busyFor) = *delay;
        } else if (argument == "--paper") {
            auto paper = ParsePaperState(i + 1 < argc ? argv[++i] : nullptr);
            if (!paper.ok()) return Refused(paper.error().message);
            options.paper = *paper;
        } else if (argument == "--cover-open") {
            options.coverOpen = true;
        } else if (argument == "--paper-dir") {
            if (i + 1 == argc) return Refused({lomvara::MessageId::SimPaperDirNeeded});
            options.paperDir = argv[++i];
        } else if (argument == "--answer-at") {
            if (i + 1 == argc) return Refused(lomvara::MessageId::SimSpeedsNeeded);
            auto speeds = ParseSpeeds(argv[++i]);
            if (!speeds.ok()) return Refused(speeds.error().message);
            options.answer = Options::Answer::AtSpeeds;
            options.speeds = *speeds;
        } else {
            return Refused({lomvara::MessageId::SimUnknownOption, {{"option", argument}}});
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
    printer.setPaper(options.paper);
    printer.setCoverOpen(options.coverOpen);
    printer.setAnswerDelay(options.replyDelay);
    printer.setBusyAfterLineChange(options.busyFor);
}

void PrintChunk(const lomvara::sim::ReceivedChunk& chunk,
                std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::duration<double>(chunk.at - start).count();
    // The same line in every language: it is read by scripts and attached to support requests.
    std::printf("%9.3f s  %7d bit/s  %s\n", elapsed, chunk.baudRate,
                lomvara::FormatHex(chunk.bytes).c_str());
    std::fflush(stdout);
}

// What a printer with a cutter leaves between two receipts.
void PrintCutLine(int columns) {
    std::string line = "\u2702";
    line.append(static_cast<std::size_t>(columns - 1), '-');
    std::printf("%s\n", line.c_str());
}

// Each receipt whole, between two cut lines, so a reader sees where the paper was cut.
class Paper {
public:
    explicit Paper(const Options& options) : dir_(options.paperDir) {}

    lomvara::Status loadFont() {
        if (!dir_) return {};
        auto font = lomvara::sim::GlyphFont::load(lomvara::sim::kUnifontPath);
        if (!font.ok()) return font.error();
        font_ = std::move(*font);
        return {};
    }

    void feed(const lomvara::Bytes& bytes) {
        for (const lomvara::sim::PrintedReceipt& receipt : roll_.feed(bytes)) {
            PrintCutLine(receipt.columns);
            for (const std::string& line : receipt.lines) std::printf("%s\n", line.c_str());
            PrintCutLine(receipt.columns);
            std::fflush(stdout);
            if (dir_) savePicture(receipt);
        }
    }

private:
    void savePicture(const lomvara::sim::PrintedReceipt& receipt) {
        char name[32];
        std::snprintf(name, sizeof name, "receipt-%03d.png", ++pictures_);
        const std::string path = (std::filesystem::path(*dir_) / name).string();
        const lomvara::Bytes png = lomvara::sim::PaperPicture(receipt, *font_);
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        file.close();
        const auto id = file ? lomvara::MessageId::SimReceiptPicture : lomvara::MessageId::SimPictureNotWritten;
        std::cerr << lomvara::Render({id, {{"path", path}}}) << '\n';
    }

    std::optional<std::string> dir_;
    std::optional<lomvara::sim::GlyphFont> font_;
    lomvara::sim::PaperRoll roll_;
    int pictures_ = 0;
};

// 0 when all that was printed arrived; else the message, and exit status 1.
int OutputStatus() {
    const auto failure = lomvara::StandardOutputFailure();
    if (!failure) return 0;
    std::cerr << lomvara::Render(*failure) << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    lomvara::GuardStandardStreams();
    lomvara::SetCurrentLanguage(lomvara::UserLanguage());
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << lomvara::VersionLine("lomvara-printer-sim") << '\n';
        return OutputStatus();
    }
    const auto options = ParseOptions(argc, argv);
    if (!options.ok()) {
        std::cerr << options.error().text() << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << lomvara::Render(lomvara::MessageId::SimHelp);
        return OutputStatus();
    }
    Paper paper(*options);
    // Refused before the port exists: a printer that cannot draw its receipts says so at once.
    if (auto loaded = paper.loadFont(); !loaded.ok()) {
        std::cerr << loaded.error().text() << '\n';
        return 1;
    }
    auto printer = lomvara::sim::PtyPrinter::create();
    if (!printer.ok()) {
        std::cerr << printer.error().text() << '\n';
        return 1;
    }
    Configure(**printer, *options);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // The path alone on the first line, so a script can read it.
    std::cout << (*printer)->path() << std::endl;
    // Whoever runs the printer needs this line; without it there is nothing to wait for.
    if (const int status = OutputStatus(); status != 0) return status;
    std::cerr << lomvara::Render(lomvara::MessageId::SimWaiting) << '\n';
    const auto start = std::chrono::steady_clock::now();
    std::size_t shown = 0;
    // One more pass after the stop: whoever stops the printer reads its log next, and the
    // bytes of the last 50 ms must be in it.
    for (bool last = false; !last;) {
        last = stopRequested;
        const auto chunks = (*printer)->received();
        for (; shown < chunks.size(); ++shown) {
            PrintChunk(chunks[shown], start);
            paper.feed(chunks[shown].bytes);
        }
        if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return OutputStatus();
}
