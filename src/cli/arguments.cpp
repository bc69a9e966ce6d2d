/*
 * Turns the command line into an Arguments value, or into one usage error that names the first
 * thing found wrong. Two tables drive it: kSyntax says how each command is spelled and how many
 * words it takes, kOptions which commands take an option and where its value is stored.
 * ParseArguments reads the command first, because the options are judged against it, then looks
 * for a request for help, then walks the rest once, handing options to ReadOption and keeping
 * other words as operands. Checks that depend on the whole line, such as the number of words, come
 * after that walk.
 */
#include "arguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "base/text.h"
#include "serial/link.h"

namespace lomvara::cli {

namespace {

// The largest std::size_t, so the test for too many words can never succeed for a command with
// this limit.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// The limits count only the words after the command's own name; files given with --file are
// operands too but do not count. The name is both what the typed command is compared with and what
// usage errors print.
struct Syntax {
    Command command;
    std::string_view name;
    std::size_t minWords;
    std::size_t maxWords;
};

// The array's size must match its rows: a place left over would become a nameless row for
// Command::None. The plain "ini" row stays last because SyntaxOf falls back to the last row.
constexpr std::array<Syntax, 12> kSyntax = {{
    {Command::Ports, "ports", 0, kAny},
    {Command::Detect, "detect", 0, kAny},
    {Command::Probe, "probe", 0, 0},
    {Command::Write, "write", 0, kAny},
    {Command::Cut, "cut", 0, 0},
    {Command::Send, "send", 0, kAny},
    {Command::Provision, "provision", 0, kAny},
    {Command::Status, "status", 0, 0},
    {Command::TestPrint, "test-print", 0, 0},
    {Command::IniShow, "ini show", 1, 1},
    {Command::IniSave, "ini save", 1, kAny},
    {Command::Ini, "ini", 0, 0},  // only for `ini --help`
}};

// The enumerator's position is its bit: Ports is 1 and gives 2, Detect is 2 and gives 4. The sets
// are built from the names, so reordering Command is harmless, but it must not outgrow the bits of
// an unsigned.
constexpr unsigned Bit(Command command) { return 1U << static_cast<unsigned>(command); }

// Joins the bits into one set: TakenBy(Command::Ports, Command::Detect) is 2 | 4 = 6. At least one
// command is required, since an empty fold over | does not compile.
template <typename... Commands>
constexpr unsigned TakenBy(Commands... commands) {
    return (Bit(commands) | ...);
}

// The commands that take --port, --speed, --parity and --bits. Detect and provision are left out,
// as their ports are words, so --port is refused there.
constexpr unsigned kConnecting =
    TakenBy(Command::Probe, Command::Write, Command::Cut, Command::Send, Command::Status, Command::TestPrint);
constexpr unsigned kExchanging = kConnecting | TakenBy(Command::Detect, Command::Provision);

using enum OptionValue;

// The four texts of the window's connection fields: every command that connects takes them, and
// its help shows them together under the paragraph on connecting.
constexpr OptionSpec ConnectionOption(std::string_view name, std::optional<std::string> Arguments::*text,
                                      MessageId valueName, MessageId help) {
    // The flag pointer stays null, which suits a Required option: ReadOption follows flag only for
    // OptionValue::None.
    return {.name = name, .value = Required, .commands = kConnecting, .text = text, .valueName = valueName,
            .heading = MessageId::HelpConnection, .help = {{{kConnecting, help}}}};
}

// Every option of every command, one row each, with its help: a new option is a new row and
// its messages, and it shows in the help of each command that takes it; both man pages must
// name it too (a test holds them to it). The help lists a command's own options first, then
// the rows under each heading, in this order.
constexpr std::array<OptionSpec, 14> kOptions = {{
    {.name = "--file", .value = Required, .commands = TakenBy(Command::Write, Command::Provision),
     .valueName = MessageId::HelpValueSettingsFile,
     .help = {{{TakenBy(Command::Write), MessageId::HelpOptionFileWrite},
               {TakenBy(Command::Provision), MessageId::HelpOptionFileProvision}}}},
    {.name = "--first", .value = Required, .commands = TakenBy(Command::Detect), .text = &Arguments::first,
     .valueName = MessageId::HelpValueFirst, .help = {{{TakenBy(Command::Detect), MessageId::HelpOptionFirst}}}},
    {.name = "--code-page", .value = Required, .commands = TakenBy(Command::TestPrint), .text = &Arguments::codePage,
     .valueName = MessageId::HelpValueCodePage, .help = {{{TakenBy(Command::TestPrint), MessageId::HelpOptionCodePage}}}},
    {.name = "--dry-run", .value = None,
     .commands = TakenBy(Command::Write, Command::Send, Command::Provision, Command::TestPrint),
     .flag = &Arguments::dryRun,
     .help = {{{TakenBy(Command::Write), MessageId::HelpOptionDryRunWrite},
               {TakenBy(Command::Send), MessageId::HelpOptionDryRunSend},
               {TakenBy(Command::Provision), MessageId::HelpOptionDryRunProvision},
               {TakenBy(Command::TestPrint), MessageId::HelpOptionDryRunTestPrint}}}},
    {.name = "--json", .value = None,
     .commands = TakenBy(Command::Ports, Command::Detect, Command::Provision, Command::IniShow, Command::Probe,
                         Command::Status, Command::TestPrint),
     .flag = &Arguments::json,
     .help = {{{TakenBy(Command::Ports), MessageId::HelpOptionJsonPorts},
               {TakenBy(Command::Detect), MessageId::HelpOptionJsonDetect},
               {TakenBy(Command::Provision), MessageId::HelpOptionJsonProvision},
               {TakenBy(Command::IniShow), MessageId::HelpOptionJsonIniShow},
               {TakenBy(Command::Probe), MessageId::HelpOptionJsonProbe},
               {TakenBy(Command::Status), MessageId::HelpOptionJsonStatus},
               {TakenBy(Command::TestPrint), MessageId::HelpOptionJsonTestPrint}}}},
    {.name = "--check", .value = None, .commands = TakenBy(Command::Ports), .flag = &Arguments::check,
     .help = {{{TakenBy(Command::Ports), MessageId::HelpOptionCheck}}}},
    {.name = "--lines", .value = None, .commands = TakenBy(Command::Probe), .flag = &Arguments::lines,
     .help = {{{TakenBy(Command::Probe), MessageId::HelpOptionLines}}}},
    {.name = "--defaults", .value = None, .commands = TakenBy(Command::IniSave), .flag = &Arguments::defaults,
     .help = {{{TakenBy(Command::IniSave), MessageId::HelpOptionDefaults}}}},
    {.name = "--read", .value = None, .commands = TakenBy(Command::Send), .flag = &Arguments::read,
     .help = {{{TakenBy(Command::Send), MessageId::HelpOptionRead}}}},
    ConnectionOption("--port", &Arguments::port, MessageId::HelpValuePort, MessageId::HelpOptionPort),
    ConnectionOption("--speed", &Arguments::speed, MessageId::HelpValueSpeed, MessageId::HelpOptionSpeed),
    ConnectionOption("--parity", &Arguments::parity, MessageId::HelpValueParity, MessageId::HelpOptionParity),
    ConnectionOption("--bits", &Arguments::bits, MessageId::HelpValueBits, MessageId::HelpOptionBits),
    // Its value is optional, so it never takes the next argument: that may be a command's word.
    {.name = "--trace", .value = Optional, .commands = kExchanging, .text = &Arguments::trace,
     .valueName = MessageId::HelpValueTraceFile, .heading = MessageId::HelpTrace,
     .help = {{{kExchanging, MessageId::HelpOptionTrace}}}},
}};

const Syntax& SyntaxOf(Command command) {
    for (const Syntax& syntax : kSyntax)
        if (syntax.command == command) return syntax;
    // Reached for Command::None, which has no row. Usage and ParseArguments both rule None out
    // before they ask.
    return kSyntax.back();
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// Returned as a plain Error, which converts to whichever Result the caller returns. The hint names
// the command when it is known, as in "lomvara-cli ini show", and the bare program otherwise.
Error Usage(Message message, Command command = Command::None) {
    std::string help = "lomvara-cli";
    if (command != Command::None) help += " " + CommandName(command);
    return {ErrorKind::InvalidInput, Lines({std::move(message), {MessageId::CliHelpHint, {{"command", help}}}})};
}

// The command's words, and how many of the arguments they took.
Result<std::pair<Command, std::size_t>> ReadCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return Usage(MessageId::CliNoCommand);
    // No word is consumed and the command stays None, which ParseArguments takes as a request for
    // the general help.
    if (IsHelp(arguments[0])) return std::pair{Command::None, std::size_t{0}};
    if (arguments[0] == "ini") {
        if (arguments.size() < 2) return Usage(MessageId::CliIniNeedsSubcommand, Command::Ini);
        if (IsHelp(arguments[1])) return std::pair{Command::Ini, std::size_t{1}};
        // The two words are joined to match a row of the table: "ini" and "show" become "ini
        // show", and both count as taken.
        const std::string name = "ini " + arguments[1];
        for (const Syntax& syntax : kSyntax)
            if (syntax.name == name) return std::pair{syntax.command, std::size_t{2}};
        return Usage({MessageId::CliUnknownCommand, {{"command", name}}}, Command::Ini);
    }
    for (const Syntax& syntax : kSyntax)
        if (syntax.name == arguments[0] && syntax.command != Command::Ini)
            return std::pair{syntax.command, std::size_t{1}};
    return Usage({MessageId::CliUnknownCommand, {{"command", arguments[0]}}});
}

// Only the full name matches; an abbreviation is unknown and gives null. The pointer leads into
// the constant table, so it stays valid.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// One option at arguments[index], with its value if it takes one; index moves past both.
Status ReadOption(const std::vector<std::string>& arguments, std::size_t& index, const Syntax& syntax,
                  Arguments& parsed) {
    const std::string& argument = arguments[index];
    const std::size_t equals = argument.find('=');
    const bool valueAttached = equals != std::string::npos;
    // Only the first '=' splits, so "--file=a=b.ini" has the value "a=b.ini". Without one, find
    // gives npos and substr returns the whole argument.
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = FindOption(name);
    // An unknown option and one that belongs to another command get the same answer.
    if (!option || !option->takes(syntax.command))
        return Usage({MessageId::CliOptionNotAccepted, {{"command", syntax.name}, {"option", name}}}, syntax.command);
    const auto twice = [&] { return Usage({MessageId::CliOptionTwice, {{"option", name}}}, syntax.command); };

    // The kind of value also tells which member pointer of the row is set, so each branch follows
    // only its own.
    switch (option->value) {
    case None:
        if (valueAttached) return Usage({MessageId::CliOptionTakesNoValue, {{"option", name}}}, syntax.command);
        if (parsed.*option->flag) return twice();
        parsed.*option->flag = true;
        return {};
    case Optional: {
        // "--trace=" has its '=' at 7 and a size of 8, so nothing follows. Let through, it would
        // store an empty text, which means standard error.
        if (valueAttached && equals + 1 == argument.size()) return Usage(MessageId::CliTraceNeedsFile, syntax.command);
        if (parsed.*option->text) return twice();
        const std::string target = valueAttached ? argument.substr(equals + 1) : "";
        // Both "--trace" and "--trace=-" store an empty text. The optional then holds a value, so
        // a second --trace is still noticed.
        parsed.*option->text = target == "-" ? "" : target;
        return {};
    }
    case Required: break;
    }
    // A second --file is a second file to read; any other option twice is a slip.
    if (option->text && parsed.*option->text) return twice();
    std::string value;
    if (valueAttached) {
        value = argument.substr(equals + 1);
    } else if (index + 1 < arguments.size()) {
        // The next argument is the value whatever it looks like, even with a leading dash. index
        // is left on it, and the loop in ParseArguments steps past it.
        value = arguments[++index];
    } else {
        return Usage({MessageId::CliOptionNeedsValue, {{"option", name}}}, syntax.command);
    }
    // --file has no text member: its value joins the operands in the order typed, among the words
    // around it.
    if (option->text)
        parsed.*option->text = std::move(value);
    else
        parsed.operands.push_back({Operand::Kind::SettingsFile, std::move(value)});
    return {};
}

// The words of detect and provision are ports; an empty one is a script's unset variable.
bool NamesPorts(Command command) { return command == Command::Detect || command == Command::Provision; }

}  // namespace

std::vector<std::string> Arguments::words() const {
    std::vector<std::string> result;
    for (const Operand& operand : operands)
        if (operand.kind == Operand::Kind::Word) result.push_back(operand.text);
    return result;
}

bool Arguments::anySettingsFile() const {
    return std::ranges::any_of(operands, [](const Operand& operand) { return operand.kind == Operand::Kind::SettingsFile; });
}

// Filled by position, bits before parity, unlike the order in Arguments; a swap would put each
// text in the other's field.
ConnectionTexts Arguments::connectionTexts() const {
    return {port.value_or(""), speed.value_or(""), bits.value_or(""), parity.value_or("")};
}

bool OptionSpec::takes(Command command) const { return (commands & Bit(command)) != 0; }

// A place left over in the help array has commands 0, so it matches no command.
bool OptionHelp::names(Command command) const { return (commands & Bit(command)) != 0; }

std::optional<MessageId> OptionSpec::helpFor(Command command) const {
    for (const OptionHelp& entry : help)
        if (entry.names(command)) return entry.text;
    return std::nullopt;
}

std::span<const OptionSpec> Options() { return kOptions; }

std::string CommandName(Command command) { return std::string(SyntaxOf(command).name); }

// The list starts with the command, without the program's own name. Option texts are kept
// unchecked, apart from the parity's letter case: "--speed=abc" passes here.
Result<Arguments> ParseArguments(const std::vector<std::string>& arguments) {
    auto command = ReadCommand(arguments);
    if (!command.ok()) return command.error();
    Arguments parsed;
    parsed.command = command->first;
    std::size_t index = command->second;

    // Help is asked for wherever --help stands, and then nothing else is checked.
    for (std::size_t i = index; i < arguments.size(); ++i) {
        // What follows "--" is plain words, so `send -- --help` keeps "--help" as a word.
        if (arguments[i] == "--") break;
        if (IsHelp(arguments[i])) parsed.help = true;
    }
    // These two commands exist only to show help, so they return before any syntax is looked up
    // for them.
    if (parsed.help || parsed.command == Command::None || parsed.command == Command::Ini) {
        parsed.help = true;
        return parsed;
    }

    const Syntax& syntax = SyntaxOf(parsed.command);
    bool optionsEnded = false;
    for (; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Only the first "--" is dropped; a later one is a word. A lone "-" is a word too, as an
        // option needs more than one character.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (auto read = ReadOption(arguments, index, syntax, parsed); !read.ok()) return read.error();
        } else {
            parsed.operands.push_back({Operand::Kind::Word, argument});
        }
    }

    if (NamesPorts(parsed.command)) {
        // IsBlank also holds for an empty text. With no words given there is nothing to refuse.
        for (const std::string& word : parsed.words())
            if (IsBlank(word))
                return Usage(MessageId::CliEmptyPortName, syntax.command);
    }
    if (parsed.command == Command::Provision && !parsed.anySettingsFile())
        return Usage(MessageId::CliProvisionNeedsFile, syntax.command);
    // Scripts spell the parity as their authors like; the settings file keeps the exact words.
    for (const Parity parity : kParities)
        if (parsed.parity && EqualsIgnoringAsciiCase(*parsed.parity, ParityText(parity)))
            parsed.parity = std::string(ParityText(parity));
    const std::size_t wordCount = parsed.words().size();
    if (wordCount < syntax.minWords)
        return Usage({MessageId::CliTooFewArguments, {{"command", syntax.name}}}, syntax.command);
    // ports takes ports to look at only with --check.
    const std::size_t maxWords = parsed.command == Command::Ports && !parsed.check ? 0 : syntax.maxWords;
    // The count exceeds maxWords, so words()[maxWords] exists and is the first word too many: `cut
    // now` allows 0 words and reports "now".
    if (wordCount > maxWords)
        return Usage({MessageId::CliExtraArgument, {{"argument", parsed.words()[maxWords]}}}, syntax.command);
    return parsed;
}

}  // namespace lomvara::cli
