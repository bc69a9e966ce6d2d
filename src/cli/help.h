#pragma once
// The texts of --help, for the program and for each command, in the current language.

#include <string>

#include "arguments.h"

namespace lomvara::cli {

// Command::None gives the program's help.
std::string HelpText(Command command);

}  // namespace lomvara::cli
