#pragma once
// Commands a team keeps under names in a plain text file, one a line:
//
//     # the shop's usual ones
//     Обрезка = 1B 69
//     Init    = 1B 40   # after a paper change
//
// The bytes are written as the hex field takes them. The file is shared, so a fault anywhere
// in it is reported, line by line, rather than skipped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "protocol/command_set.h"

namespace lomvara {

struct NamedCommand {
    std::string name;  // UTF-8, without the blanks around it
    Bytes bytes;       // never empty
    int line;          // 1-based, for messages
    friend bool operator==(const NamedCommand&, const NamedCommand&) = default;
};

// Blank lines and lines starting with '#' are skipped; '#' after the bytes starts a comment.
// Every faulty line gives one "Строка N: ..." line of the error's message, in file order: a
// line without '=', without a name, with a name that is not UTF-8 or already used, or with
// bytes the hex field would refuse or no bytes at all.
Result<std::vector<NamedCommand>> ParseNamedCommands(std::string_view text);

// The command of exactly this name; names are compared byte for byte.
std::optional<NamedCommand> FindNamedCommand(const std::vector<NamedCommand>& commands, std::string_view name);

}  // namespace lomvara
