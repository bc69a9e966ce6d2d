#pragma once
// The texts of --help, for the program and for each command.

#include <string_view>

#include "arguments.h"

namespace lomvara::cli {

// Command::None gives the program's help.
std::string_view HelpText(Command command);

}  // namespace lomvara::cli
