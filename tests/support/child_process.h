#pragma once
// A program of ours run as a user runs it: a separate process with its output and exit
// status. The CLI's tests and the window's signal test share it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace lomvara::test {

struct Finished {
    int status;  // the exit status, or 128 + the signal that ended the process, as a shell has it
    std::string out;
    std::string err;
    bool endedBySignal = false;  // rather than by its own exit
};

// The signals that end a program from outside (Ctrl+C, a kill, a closed terminal, a timer or
// a limit), with the status a shell reports for each: 128 + its number.
struct EndingSignal {
    int number;
    int status;
    const char* name;
};
inline constexpr EndingSignal kEndingSignals[] = {
    {SIGINT, 130, "SIGINT"},    {SIGTERM, 143, "SIGTERM"},     {SIGHUP, 129, "SIGHUP"},
    {SIGQUIT, 131, "SIGQUIT"},  {SIGUSR1, 138, "SIGUSR1"},     {SIGUSR2, 140, "SIGUSR2"},
    {SIGALRM, 142, "SIGALRM"},  {SIGVTALRM, 154, "SIGVTALRM"}, {SIGPROF, 155, "SIGPROF"},
    {SIGXCPU, 152, "SIGXCPU"},  {SIGXFSZ, 153, "SIGXFSZ"}};

// The signals of a fault of the program itself, which end it as they always do.
inline constexpr EndingSignal kFaultSignals[] = {
    {SIGSEGV, 139, "SIGSEGV"}, {SIGBUS, 135, "SIGBUS"}, {SIGFPE, 136, "SIGFPE"},
    {SIGILL, 132, "SIGILL"},   {SIGABRT, 134, "SIGABRT"}};

// While one lives, the programs the test starts write no core file when a fault signal ends
// them.
class NoCoreFiles {
public:
    NoCoreFiles() {
        ::getrlimit(RLIMIT_CORE, &previous_);
        rlimit none = previous_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &none);
    }
    ~NoCoreFiles() { ::setrlimit(RLIMIT_CORE, &previous_); }
    NoCoreFiles(const NoCoreFiles&) = delete;
    NoCoreFiles& operator=(const NoCoreFiles&) = delete;

private:
    rlimit previous_{};
};

// While one lives, the programs the test starts keep their own handlers for the fault signals
// in a sanitizer build too: AddressSanitizer would otherwise take SIGSEGV, SIGBUS and SIGFPE
// first and end the program with its own report (SIGABRT). Elsewhere the variable is unread.
class FaultSignalsToTheProgram {
public:
    FaultSignalsToTheProgram() {
        if (const char* options = std::getenv("ASAN_OPTIONS")) previous_ = options;
        const std::string own = previous_.value_or("") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
        ::setenv("ASAN_OPTIONS", own.c_str(), 1);
    }
    ~FaultSignalsToTheProgram() {
        if (previous_) ::setenv("ASAN_OPTIONS", previous_->c_str(), 1);
        else ::unsetenv("ASAN_OPTIONS");
    }
    FaultSignalsToTheProgram(const FaultSignalsToTheProgram&) = delete;
    FaultSignalsToTheProgram& operator=(const FaultSignalsToTheProgram&) = delete;

private:
    std::optional<std::string> previous_;
};

// The language every program of ours reads unless a test asks for another: what the tests
// expect must not depend on the locale of whoever runs them.
inline constexpr const char* kRussianLocale = "ru_RU.UTF-8";

// The environment of the test with LANG=locale as the only variable that chooses a language.
inline std::vector<std::string> EnvironmentWithLocale(const std::string& locale) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name != "LC_ALL" && name != "LC_MESSAGES" && name != "LANG" && name != "LANGUAGE")
            environment.push_back(variable);
    }
    environment.push_back("LANG=" + locale);
    return environment;
}

// Where the program's standard output goes: a file the test reads, a device that refuses
// every write, nowhere at all (`>&-`), or, with standard error, a pipe whose reader is gone
// (`2>&1 | head` once head has ended).
enum class StandardOutput { Captured, Full, Closed, ReaderGone };

// The program with its standard output and error in files, stdin empty, so no pipe can fill
// up and stall it, and stderr is no terminal.
class ChildProcess {
public:
    // standardError: a descriptor of the test's to hand over as standard error, instead of a
    // file the test reads.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 StandardOutput output = StandardOutput::Captured, const std::string& locale = kRussianLocale,
                 int standardError = -1) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        std::vector<std::string> environment = EnvironmentWithLocale(locale);
        std::vector<char*> environmentPointers;
        for (std::string& variable : environment) environmentPointers.push_back(variable.data());
        environmentPointers.push_back(nullptr);

        int pipeEnds[2] = {-1, -1};
        if (output == StandardOutput::ReaderGone) {
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
            ::close(pipeEnds[0]);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        switch (output) {
        case StandardOutput::Captured:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath().c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case StandardOutput::Full:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
            break;
        case StandardOutput::Closed: posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO); break;
        case StandardOutput::ReaderGone: posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO); break;
        }
        if (output == StandardOutput::ReaderGone)
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        else if (standardError >= 0)
            posix_spawn_file_actions_adddup2(&actions, standardError, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath().c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // SIGPIPE at its default, as a shell starts a program, whatever the test runner set.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const int spawned = posix_spawn(&pid_, pointers[0], &actions, &attributes, pointers.data(),
                                        environmentPointers.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
        if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void sendSignal(int number) const { ::kill(pid_, number); }

    // True once the captured standard output holds the text; false if the time ran out first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
        const auto giveUp = std::chrono::steady_clock::now() + timeout;
        while (ReadWholeFile(outPath()).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // What the program has written to its standard output so far.
    std::string outputSoFar() const { return ReadWholeFile(outPath()); }

    Finished wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        return finished(status);
    }

    // As wait(), or nothing if the program is still running when the time is up.
    std::optional<Finished> waitFor(std::chrono::milliseconds timeout) {
        const auto giveUp = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return finished(status);
            if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    Finished finished(int status) {
        pid_ = -1;
        const bool signalled = WIFSIGNALED(status);
        const int code = signalled ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return {code, ReadWholeFile(outPath()), ReadWholeFile(errPath()), signalled};
    }

    std::string outPath() const { return folder_.file("stdout"); }
    std::string errPath() const { return folder_.file("stderr"); }

    TempFolder folder_;
    pid_t pid_ = -1;
};

}  // namespace lomvara::test
