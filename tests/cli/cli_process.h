#pragma once
// lomvara-cli as a script runs it: a separate process with its output and exit status, and
// the pseudo-terminal printers it talks to. Shared by the CLI's test files.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/pty_printer.h"
#include "support/temp_folder.h"

extern char** environ;

namespace lomvara::test {

using sim::PtyPrinter;

struct Finished {
    int status;
    std::string out;
    std::string err;
};

// The environment of the test, with the language the program reads set to LANG=locale alone:
// what the tests expect must not depend on the locale of whoever runs them.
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
// every write, or nowhere at all (`>&-`).
enum class StandardOutput { Captured, Full, Closed };

// The program with its standard output and error in files, stdin empty, so no pipe can fill
// up and stall it, and stderr is no terminal. Russian unless another locale is asked for.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments,
                        StandardOutput output = StandardOutput::Captured,
                        const std::string& program = LOMVARA_CLI_PATH, const std::string& locale = "ru_RU.UTF-8") {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        std::vector<std::string> environment = EnvironmentWithLocale(locale);
        std::vector<char*> environmentPointers;
        for (std::string& variable : environment) environmentPointers.push_back(variable.data());
        environmentPointers.push_back(nullptr);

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
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&pid_, pointers[0], &actions, nullptr, pointers.data(),
                                          environmentPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
    }

    void interrupt() const { ::kill(pid_, SIGINT); }

    Finished wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return {code, ReadWholeFile(outPath()), ReadWholeFile(errPath())};
    }

    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    std::string outPath() const { return folder_.file("stdout"); }
    std::string errPath() const { return folder_.file("stderr"); }

    TempFolder folder_;
    pid_t pid_ = -1;
};

inline Finished RunCli(const std::vector<std::string>& arguments, const std::string& locale = "ru_RU.UTF-8") {
    return CliProcess(arguments, StandardOutput::Captured, LOMVARA_CLI_PATH, locale).wait();
}

inline std::unique_ptr<PtyPrinter> MakePrinter() {
    auto printer = PtyPrinter::create();
    if (!printer.ok()) throw std::runtime_error(printer.error().text());
    return std::move(*printer);
}

inline std::vector<std::string> Connection(const PtyPrinter& printer, const std::string& speed) {
    return {"--port", printer.path(), "--speed", speed, "--parity", "No", "--bits", "8"};
}

inline std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace lomvara::test
