#pragma once
// The command line, read into plain values before anything is touched: a wrong call is
// refused whole, with nothing opened or written.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "session/connection.h"

namespace lomvara::cli {

enum class Command { None, Ports, Detect, Probe, Write, Cut, Send, Provision, IniShow, IniSave, Ini };

// A word after the command, or the file of a --file option: kept in one list because for
// `write` their order decides which value wins.
struct Operand {
    enum class Kind { Word, SettingsFile } kind;
    std::string text;
};

struct Arguments {
    Command command = Command::None;
    bool help = false;
    bool json = false;
    bool dryRun = false;
    bool check = false;     // ports --check
    bool lines = false;     // probe --lines
    bool defaults = false;  // ini save --defaults: start from the window's load defaults
    bool read = false;      // send --read: print what the printer sends back
    // --trace: the exchange log on standard error (an empty text; also --trace=-) or, with
    // --trace=FILE, in FILE.
    std::optional<std::string> trace;
    std::optional<std::string> port;
    std::optional<std::string> speed;
    std::optional<std::string> parity;  // "No", "Odd" or "Even" when typed in any letter case
    std::optional<std::string> bits;
    // detect --first PORT:SPEED:PARITY:BITS, as typed
    std::optional<std::string> first;
    std::vector<Operand> operands;

    std::vector<std::string> words() const;  // the operands that are not --file
    bool anySettingsFile() const;
    // The four options as the window's connection fields; a missing one is an empty text.
    ConnectionTexts connectionTexts() const;
};

// How an option takes its value: none (a flag), the next argument or after "=" (required), or
// only after "=" (optional, so that the next argument stays a word of the command).
enum class OptionValue { None, Required, Optional };

// One option, for every command that takes it.
struct OptionSpec {
    std::string_view name;
    OptionValue value;
    unsigned commands;                            // a bit for each Command that takes it
    bool Arguments::*flag;                        // OptionValue::None
    std::optional<std::string> Arguments::*text;  // the others; none for --file, kept as an operand
    bool takes(Command command) const;
};

std::span<const OptionSpec> Options();

// The name a user types for the command: "ports", "ini show".
std::string CommandName(Command command);

// An error's message says what is wrong and where to find help.
Result<Arguments> ParseArguments(const std::vector<std::string>& arguments);

}  // namespace lomvara::cli
