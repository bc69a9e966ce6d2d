// lomvara-cli provision on pseudo-terminal printers, run as a script runs it.
//   (a) 10 printers, each answering at one speed of its own (as the simulator's --answer-at),
//       and 2 silent ports: every printer written and checked, and the wall time against the
//       same work on one printer (at 2400, found last in the search's order) and one silent
//       port; goal: at most 1.5 times;
//   (b) 64 ports, 8 printers and 56 silent: the command's peak resident memory (goal: at most
//       50 MB), and the descriptors of a process that runs the same search and writes, back
//       to their starting count at the end.
//
//   bench_provision [RUNS]     (default: 1)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "protocol/command_set.h"
#include "protocol/settings_write_plan.h"
#include "serial/serial_port.h"
#include "session/connection.h"
#include "session/search.h"
#include "session/settings_write.h"
#include "sim/pty_printer.h"

extern char** environ;

namespace {

using namespace lomvara;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

struct Ports {
    std::vector<std::unique_ptr<sim::PtyPrinter>> printers;
    std::vector<std::string> paths;
};

// The printers answer at the speeds given, one each, in the order given; the silent ports follow.
Ports makePorts(const std::vector<int>& speeds, int silentCount) {
    Ports ports;
    for (std::size_t i = 0; i < speeds.size() + static_cast<std::size_t>(silentCount); ++i) {
        auto printer = sim::PtyPrinter::create();
        if (!printer.ok()) fail("pty printer: " + printer.error().text());
        if (i < speeds.size())
            (*printer)->answerAtSpeeds({speeds[i]});
        else
            (*printer)->answerNever();
        ports.paths.push_back((*printer)->path());
        ports.printers.push_back(std::move(*printer));
    }
    return ports;
}

std::vector<int> cyclingSpeeds(int count) {
    std::vector<int> speeds;
    for (int i = 0; i < count; ++i) speeds.push_back(kLineSpeeds[static_cast<std::size_t>(i) % kLineSpeeds.size()]);
    return speeds;
}

struct Run {
    double seconds = 0;
    int status = 0;
    int writtenAndChecked = 0;  // the port objects that say so
    double peakMegabytes = 0;
};

// lomvara-cli provision --json over the ports, its output read line by line.
Run provision(const std::string& file, const std::vector<std::string>& paths) {
    std::vector<std::string> words = {LOMVARA_CLI_PATH, "provision", "--json", "--file", file};
    words.insert(words.end(), paths.begin(), paths.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) fail("cannot start lomvara-cli");
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = Seconds(Clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // kilobytes of 1024
    for (std::size_t at = 0; (at = output.find("\"result\":\"written\"", at)) != std::string::npos; ++at)
        if (output.find("\"checked\":true", at) < output.find('\n', at)) ++run.writtenAndChecked;
    return run;
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The command's search and per-port work, in this process: every port opened is closed again.
void reportDescriptors(const Ports& ports) {
    SettingTexts texts{};
    texts[static_cast<std::size_t>(PrinterSetting::WidthPaper)] = "80";
    texts[static_cast<std::size_t>(PrinterSetting::TypePaper)] = "4";
    const auto plan = PlanSettingsWrite(texts);
    if (!plan.ok()) fail("plan");
    SerialPortOpener opener;
    SystemClock clock;
    std::mutex mutex;
    int checked = 0;
    const std::size_t before = openDescriptors();
    SearchEveryPort(
        ports.paths, opener,
        [&](std::size_t index, const PortSearchEnd& end, std::unique_ptr<Link> link) {
            if (!link) return;
            const SettingsWriteOutcome outcome = ExecuteSettingsWrite(*link, clock, *plan);
            link.reset();
            if (!outcome.ok()) return;
            const auto answer = CheckPrinterAt(opener, clock, ports.paths[index], end.settings);
            std::lock_guard lock(mutex);
            checked += answer.ok() && *answer == ProbeAnswer::Answered;
        },
        {});
    const std::size_t after = openDescriptors();
    std::printf("the same search and writes in this process: %d written and checked; open descriptors "
                "%zu before, %zu after (%s)\n",
                checked, before, after, before == after ? "back to the start" : "LEAKED");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_provision." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "kassa.ini").string();
    {
        std::ofstream ini(file, std::ios::binary);
        ini << "[Lomvara]\r\nWidthPaper=80\r\nTypePaper=4";
    }

    std::printf("lomvara-cli provision --json --file kassa.ini (WidthPaper=80, TypePaper=4)\n\n");
    for (int run = 1; run <= runs; ++run) {
        const Ports one = makePorts({2400}, 1);
        const Run baseline = provision(file, one.paths);
        const Ports ten = makePorts(cyclingSpeeds(10), 2);
        const Run many = provision(file, ten.paths);
        std::printf("run %d: 1 printer (2400) + 1 silent: %.2f s, status %d, %d written and checked\n", run,
                    baseline.seconds, baseline.status, baseline.writtenAndChecked);
        std::printf("       10 printers (115200 … 2400) + 2 silent: %.2f s, status %d, %d of 10 written and "
                    "checked; %.2f x the one printer's time (goal: at most 1.5)\n",
                    many.seconds, many.status, many.writtenAndChecked, many.seconds / baseline.seconds);
    }

    const Ports sixtyFour = makePorts(cyclingSpeeds(8), 56);
    const Run big = provision(file, sixtyFour.paths);
    std::printf("\n64 ports (8 printers, 56 silent): %.2f s, status %d, %d of 8 written and checked; peak "
                "resident memory of lomvara-cli %.1f MB (goal: at most 50 MB)\n",
                big.seconds, big.status, big.writtenAndChecked, big.peakMegabytes);
    reportDescriptors(sixtyFour);
    std::filesystem::remove_all(folder);
}
