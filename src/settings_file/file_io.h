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

// How a path that names a symbolic link is taken. A file the user picked follows its link; a
// file whose path the program makes itself (the window's memory) never does: archives and
// sticks carry links, and one pointing at a device or another's file must not be written.
enum class Links { Follow, Refuse };

// The raw bytes of the file. Missing, unreadable, a folder, or larger than
// kMaxSettingsFileSize (or a link, when links are refused): an error that names the file and
// the reason.
Result<std::string> ReadSettingsFileContent(const std::string& path, Links links = Links::Follow);

// Replaces the file with exactly this content, or leaves it untouched: the content goes
// to a new file in the same folder, reaches the disk, and only then takes the name.
// A new file gets the permissions of any file the user creates; a replaced one keeps its own.
// With links refused, a link at the path is refused like any other file that is not regular.
Status WriteFileAtomically(const std::string& path, std::string_view content, Links links = Links::Follow);

}  // namespace lomvara
