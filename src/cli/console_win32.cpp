#include "console.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "base/text_win32.h"

namespace lomvara::cli {

// argv is in the ANSI code page, which cannot hold every name (a folder in Greek on a Russian
// Windows); the wide command line holds them all.
std::vector<std::string> CommandLineWords(int, char**) {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(Utf8FromWide(words[i]));
    ::LocalFree(words);
    return result;
}

// The console's code page outlives the program: it is put back for the shell that ran it.
// The progress line rewrites itself with the terminal sequences every current console knows.
Utf8Console::Utf8Console() : previousCodePage_(::GetConsoleOutputCP()) {
    ::SetConsoleOutputCP(CP_UTF8);
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(error, &mode))
        ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

Utf8Console::~Utf8Console() {
    if (previousCodePage_ != 0) ::SetConsoleOutputCP(previousCodePage_);
}

// isatty() also says yes for the null device; only a console has a console mode.
bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace lomvara::cli
