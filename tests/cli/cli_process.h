#pragma once
// lomvara-cli as a script runs it: a separate process with its output and exit status, and
// the pseudo-terminal printers it talks to. Shared by the CLI's test files.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/pty_printer.h"
#include "support/child_process.h"

namespace lomvara::test {

using sim::PtyPrinter;

class CliProcess : public ChildProcess {
public:
    explicit CliProcess(const std::vector<std::string>& arguments,
                        StandardOutput output = StandardOutput::Captured,
                        const std::string& program = LOMVARA_CLI_PATH, const std::string& locale = kRussianLocale,
                        int standardError = -1)
        : ChildProcess(program, arguments, output, locale, standardError) {}
};

inline Finished RunCli(const std::vector<std::string>& arguments, const std::string& locale = kRussianLocale) {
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
