#pragma once
// The named commands' file a team shares (protocol/named_commands.h), read from disk.

#include <string>
#include <vector>

#include "base/result.h"
#include "protocol/named_commands.h"

namespace lomvara {

// A file that cannot be read, or one with faulty lines: an error naming the file, and then
// every faulty line.
Result<std::vector<NamedCommand>> ReadCommandsFile(const std::string& path);

}  // namespace lomvara
