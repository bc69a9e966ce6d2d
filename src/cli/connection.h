#pragma once
// Reaching the printer as the window's connect does, for every command that sends to it.

#include <memory>
#include <string>

#include "arguments.h"
#include "base/result.h"
#include "serial/link.h"

namespace lomvara::cli {

// Prints the message on standard error and gives the status back, for `return Fail(...)`.
int Fail(int status, const std::string& message);

// Bad input is the user's to correct; any other failure is the device's.
int StatusFor(const Error& error);

// All four options given and recognised; the error names what is missing or wrong.
Result<LineSettings> CheckConnectionOptions(const Arguments& arguments);

// With --dry-run the options may be left out; any given are checked all the same, so a dry
// run catches the typo the real run would meet.
Status CheckGivenConnectionOptions(const Arguments& arguments);

// Opens the port at the options and sends the status probe: the link once the printer
// answered, else the window's message for the same situation.
Result<std::unique_ptr<Link>> ConnectPrinter(const Arguments& arguments);

}  // namespace lomvara::cli
