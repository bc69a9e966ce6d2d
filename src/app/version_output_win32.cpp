#include "version_output.h"

#include <windows.h>

#include <string>

// A Windows GUI program has no console of its own, and cmd.exe does not wait for one: the text
// goes to standard output only where that was redirected (a file, a pipe, PowerShell taking the
// output); started plainly, the program shows it in a message box.
void ShowCommandLineAnswer(std::string_view line) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != nullptr && output != INVALID_HANDLE_VALUE) {
        std::string text;
        for (char c : line) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        text += "\r\n";
        DWORD written = 0;
        if (WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(), length);
    MessageBoxW(nullptr, wide.c_str(), L"Lomvara", MB_OK | MB_ICONINFORMATION);
}
