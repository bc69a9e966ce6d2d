#include "console.h"

#include <unistd.h>

namespace lomvara::cli {

std::vector<std::string> CommandLineWords(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// A terminal on Linux shows what the locale says, and that is UTF-8 on every current system.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace lomvara::cli
