#pragma once
// Reading and writing whole files, with failures that name the file and the reason, in the
// user's language.
// A settings file is small, so it is read at once and replaced at once.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace lomvara {

// Anything larger is no settings file, and reading it whole would only waste memory.
inline constexpr std::size_t kMaxSettingsFileSize = 1024 * 1024;

// The raw bytes of the file. Missing, unreadable, a folder, or larger than
// kMaxSettingsFileSize: an error that names the file and the reason.
Result<std::string> ReadSettingsFileContent(const std::string& path);

// Replaces the file with exactly this content, or leaves it untouched: the content goes
// to a new file in the same folder, reaches the disk, and only then takes the name.
// A new file gets the permissions of any file the user creates; a replaced one keeps its own.
Status WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace lomvara
