#pragma once
// The terminal the CLI talks to, per platform: console_posix.cpp, console_win32.cpp.
// The program works in UTF-8 throughout; Windows hands over arguments and shows output in
// its own encodings unless asked.

#include <string>
#include <vector>

namespace lomvara::cli {

// The words after the program's name, in UTF-8.
std::vector<std::string> CommandLineWords(int argc, char** argv);

// While one lives, the console shows the UTF-8 the program writes.
class Utf8Console {
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    // The code page to give back on Windows; POSIX terminals have nothing to give back.
    [[maybe_unused]] unsigned int previousCodePage_ = 0;
};

// A terminal that shows the progress line: not a file, a pipe or the null device.
bool StandardErrorIsTerminal();

}  // namespace lomvara::cli
