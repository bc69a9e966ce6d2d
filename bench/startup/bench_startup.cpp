// Starts the window, a minimal Qt Widgets program with one empty window, one with a label
// (the floor of any window with words in it) and, where they are installed, GTKTerm and
// CuteCom, each on a private Xvfb and as a fresh process, one after the other in turn, and prints the median time from the start of the process to the map of its
// first top-level window, as an X client watching the screen sees it, and the program's
// resident memory at that moment, with the window's ratios to the others.
//
//   bench_startup [runs] [window program]      (default 30 runs of this build's lomvara)
//
// No window manager runs on that screen, so the map is the program's own request, not a
// manager's answer to it; every program gets a fresh, empty configuration folder.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapTimeout = std::chrono::seconds(30);

struct Program {
    std::string name;
    std::string path;
    std::vector<double> milliseconds;
    std::vector<double> mebibytes;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::optional<std::string> onPath(const std::string& command) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / command;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

double residentMebibytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

// A server of our own, on the first free display number it finds itself.
class PrivateScreen {
public:
    PrivateScreen() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        server_ = ::fork();
        if (server_ == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                     "1280x1024x24", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(ready[1]);
        char number[16] = {};
        const ssize_t got = ::read(ready[0], number, sizeof number - 1);
        ::close(ready[0]);
        if (got <= 0) return;
        display_ = ":" + std::string(number, static_cast<std::size_t>(got));
        display_.erase(display_.find_last_not_of("\n ") + 1);
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection_);
    }

    ~PrivateScreen() {
        if (connection_) xcb_disconnect(connection_);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }

    bool ok() const { return connection_ && !xcb_connection_has_error(connection_); }
    const std::string& display() const { return display_; }

    // Waits for a window to be mapped straight on the root, and says when it came.
    std::optional<Clock::time_point> awaitTopLevelMap(Clock::time_point deadline) {
        const int fd = xcb_get_file_descriptor(connection_);
        for (;;) {
            if (xcb_connection_has_error(connection_)) return std::nullopt;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const auto now = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    reinterpret_cast<xcb_map_notify_event_t*>(event)->event == root_;
                std::free(event);
                if (mapped) return now;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd readable{fd, POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

    // What an ended program left mapped or queued is not taken for the next one's.
    void forgetEvents() {
        roundTrip();
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

private:
    // Once the server has answered, it has sent every event it had for us.
    void roundTrip() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    pid_t server_ = -1;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

bool runOnce(PrivateScreen& screen, const std::string& configHome, Program& program, bool record) {
    screen.forgetEvents();
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::setenv("DISPLAY", screen.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        ::execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    const auto mapped = screen.awaitTopLevelMap(start + kMapTimeout);
    const double memory = residentMebibytes(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    if (!mapped) {
        std::fprintf(stderr, "%s mapped no window\n", program.name.c_str());
        return false;
    }
    if (record) {
        program.milliseconds.push_back(std::chrono::duration<double, std::milli>(*mapped - start).count());
        program.mebibytes.push_back(memory);
    }
    return true;
}

struct Goal {
    double time;
    double memory;
};

std::string against(double ratio, std::optional<double> goal) {
    char text[64];
    // Judged as printed, so that a ratio shown equal to its goal meets it.
    const double shown = std::round(ratio * 100) / 100;
    if (goal)
        std::snprintf(text, sizeof text, "%.2f (goal <= %.2f, %s)", shown, *goal, shown <= *goal ? "met" : "not met");
    else
        std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

void printRatio(const Program& of, const Program& to, std::optional<Goal> goal) {
    const double time = median(of.milliseconds) / median(to.milliseconds);
    const double memory = median(of.mebibytes) / median(to.mebibytes);
    std::printf("  to %-24s %-28s %-28s\n", to.name.c_str(),
                against(time, goal ? std::optional(goal->time) : std::nullopt).c_str(),
                against(memory, goal ? std::optional(goal->memory) : std::nullopt).c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    std::vector<Program> programs = {{"minimal Qt window", BENCH_MINIMAL_WINDOW, {}, {}},
                                     {"lomvara", argc > 2 ? argv[2] : BENCH_LOMVARA, {}, {}},
                                     {"Qt window with a label", BENCH_LABELLED_WINDOW, {}, {}}};
    for (const char* other : {"gtkterm", "cutecom"}) {
        if (const auto path = onPath(other))
            programs.push_back({other, *path, {}, {}});
        else
            std::printf("%s is not installed: left out\n", other);
    }

    PrivateScreen screen;
    if (!screen.ok()) {
        std::fprintf(stderr, "no private Xvfb could be started\n");
        return 1;
    }
    const std::filesystem::path configHome =
        std::filesystem::temp_directory_path() / ("bench_startup." + std::to_string(::getpid()));
    std::filesystem::create_directories(configHome);

    bool ok = true;
    // One warm-up each, so that none pays alone for a cold file cache.
    for (Program& program : programs) ok = ok && runOnce(screen, configHome, program, false);
    for (int run = 0; ok && run < runs; ++run)
        for (Program& program : programs) ok = ok && runOnce(screen, configHome, program, true);
    std::filesystem::remove_all(configHome);
    if (!ok) return 1;

    const char* language = std::getenv("LANG");
    std::printf("private Xvfb %s, LANG=%s, %d alternating runs each after one warm-up, medians\n",
                screen.display().c_str(), language ? language : "", runs);
    std::printf("%-28s %16s %22s\n", "", "time to map, ms", "resident at map, MiB");
    for (const Program& program : programs)
        std::printf("%-28s %16.1f %22.1f\n", program.name.c_str(), median(program.milliseconds),
                    median(program.mebibytes));
    const Program& window = programs[1];
    std::printf("ratio of lomvara %-15s %-28s %-28s\n", "", "time", "memory");
    for (const Program& other : programs) {
        if (&other == &window) continue;
        std::optional<Goal> goal;
        if (other.name == "minimal Qt window") goal = Goal{1.3, 1.15};
        if (other.name == "gtkterm") goal = Goal{0.5, 0.8};
        printRatio(window, other, goal);
    }
    return 0;
}
