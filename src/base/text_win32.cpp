/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to fill, and turns
 * a Windows error number into a message built from the system's text.
 */
#include "base/text_win32.h"

namespace lomvara {

std::wstring WideFromUtf8(std::string_view utf8) {
    // With no buffer given, the call only returns the size needed. The length is passed
    // explicitly, so the input needs no terminator and none is counted; empty text gives size 0
    // and an empty result.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
    // The size is in bytes and can exceed the number of wide characters: a Cyrillic letter is one
    // unit in UTF-16 and two bytes in UTF-8.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                          nullptr, nullptr);
    return utf8;
}

Message WindowsErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast. Ignoring
    // inserts leaves marks such as %1 as they are, because no arguments are supplied for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text, length);
    // Cuts line ends, spaces and full stops off the end: "Access is denied.\r\n" becomes "Access
    // is denied".
    while (!message.empty() && std::wstring_view(L"\r\n. ").find(message.back()) != std::wstring_view::npos)
        message.remove_suffix(1);
    // message only points into the system's buffer, so it has to be converted before LocalFree
    // releases it.
    Message result = message.empty() ? Message(MessageId::WindowsErrorCode, {{"code", static_cast<long long>(error)}})
                                     : Verbatim(Utf8FromWide(message));
    ::LocalFree(text);
    return result;
}

}  // namespace lomvara
