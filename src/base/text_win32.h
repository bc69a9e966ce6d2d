#pragma once
// Windows speaks UTF-16 and numbered errors; the program speaks UTF-8 and Russian sentences.
// Windows only.

#include <windows.h>

#include <string>
#include <string_view>

#include "i18n/message.h"

namespace lomvara {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The system's own wording of an error, in the language of the user's Windows, without the
// closing full stop; the number itself when the system has no text for it.
Message WindowsErrorText(DWORD error);

}  // namespace lomvara
