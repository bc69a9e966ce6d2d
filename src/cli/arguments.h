#pragma once
// The command line, read into plain values before anything is touched: a wrong call is
// refused whole, with nothing opened or written.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "i18n/message.h"
#include "session/connection.h"

namespace lomvara::cli {

enum class Command { None, Ports, Detect, Probe, Write, Cut, Send, Provision, IniShow, IniSave, Ini, Status, TestPrint };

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
    std::optional<std::string> codePage;  // test-print --code-page N, as typed
    std::vector<Operand> operands;

    std::vector<std::string> words() const;  // the operands that are not --file
    bool anySettingsFile() const;
    // The four options as the window's connection fields; a missing one is an empty text.
    ConnectionTexts connectionTexts() const;
};

// How an option takes its value: none (a flag), the next argument or after "=" (required), or
// only after "=" (optional, so that the next argument stays a word of the command).
enum class OptionValue { None, Required, Optional };

// The help of an option for some of the commands that take it: most options read alike in
// every command, but --json, say, describes each command's own document.
struct OptionHelp {
    unsigned commands;  // a bit for each Command, as in OptionSpec
    MessageId text;
    bool names(Command command) const;
};

// One option, for every command that takes it, and what its help says there.
struct OptionSpec {
    std::string_view name;
    OptionValue value;
    unsigned commands;                                      // a bit for each Command that takes it
    bool Arguments::*flag = nullptr;                        // OptionValue::None
    std::optional<std::string> Arguments::*text = nullptr;  // the others; none for --file, kept as an operand
    std::optional<MessageId> valueName = std::nullopt;  // the value as the help calls it: П, Ф.ini; none for a flag
    // The paragraph the option's help stands under, shared with the options beside it; none for
    // a command's own options.
    std::optional<MessageId> heading = std::nullopt;
    std::array<OptionHelp, 7> help;  // the places left over name no command
    bool takes(Command command) const;
    // None for a command that does not take the option.
    std::optional<MessageId> helpFor(Command command) const;
};

std::span<const OptionSpec> Options();

// The name a user types for the command: "ports", "ini show".
std::string CommandName(Command command);

// An error's message says what is wrong and where to find help.
Result<Arguments> ParseArguments(const std::vector<std::string>& arguments);

}  // namespace lomvara::cli
