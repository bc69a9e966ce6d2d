#include "help.h"

#include <cstddef>
#include <optional>
#include <string>

#include "base/text.h"
#include "i18n/message.h"

namespace lomvara::cli {

namespace {

// Where each option's help text starts, counted in characters: the catalogue wraps the texts
// by hand to fit beside it in 90 columns.
constexpr std::size_t kHelpColumn = 26;

// "  --port П", "  --trace[=Ф]": the option as it is typed, its value named.
std::string OptionColumn(const OptionSpec& option) {
    std::string column = "  " + std::string(option.name);
    if (!option.valueName) return column;
    const std::string value = Render(*option.valueName);
    return column + (option.value == OptionValue::Optional ? "[=" + value + "]" : " " + value);
}

// The option and its value in a column, the help text beside it and each further line of the
// text under its first. An option too wide for the column has its text start on the next line.
std::string OptionLines(const OptionSpec& option, MessageId help) {
    const std::string indent(kHelpColumn, ' ');
    std::string lines = OptionColumn(option);
    const std::size_t width = Utf8CharacterCount(lines);
    const bool fits = width + 2 <= kHelpColumn;  // two spaces at least between option and text
    lines += fits ? std::string(kHelpColumn - width, ' ') : "\n" + indent;
    std::string text = Render(help);
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', end + 1))
        text.insert(end + 1, indent);
    return lines + text + '\n';
}

// The command's options in the table's order, each run of options under one heading after
// that heading, the runs apart by a blank line.
std::string OptionsHelp(Command command) {
    std::string help;
    std::optional<MessageId> heading;
    for (const OptionSpec& option : Options()) {
        const std::optional<MessageId> text = option.helpFor(command);
        if (!text) continue;
        if (option.heading != heading) {
            if (!help.empty()) help += '\n';
            if (option.heading) help += Render(*option.heading);
            heading = option.heading;
        }
        help += OptionLines(option, *text);
    }
    return help;
}

// The command's own text, with its options where it says {options}.
std::string CommandHelp(MessageId text, Command command) {
    return Render({text, {{"options", OptionsHelp(command)}}});
}

// The commands that connect to one printer end alike, so they share the paragraph on the exit
// statuses.
std::string WithExitStatuses(MessageId text, Command command) {
    return CommandHelp(text, command) + "\n" + Render(MessageId::HelpExitStatuses);
}

}  // namespace

std::string HelpText(Command command) {
    switch (command) {
    case Command::None: return Render(MessageId::HelpProgram);
    case Command::Ports: return CommandHelp(MessageId::HelpPorts, command);
    case Command::Detect: return CommandHelp(MessageId::HelpDetect, command);
    case Command::Probe: return WithExitStatuses(MessageId::HelpProbe, command);
    case Command::Write: return WithExitStatuses(MessageId::HelpWrite, command);
    case Command::Cut: return WithExitStatuses(MessageId::HelpCut, command);
    case Command::Send: return WithExitStatuses(MessageId::HelpSend, command);
    case Command::Provision: return CommandHelp(MessageId::HelpProvision, command);
    case Command::IniShow: return CommandHelp(MessageId::HelpIniShow, command);
    case Command::IniSave: return CommandHelp(MessageId::HelpIniSave, command);
    case Command::Ini: return Render(MessageId::HelpIni);
    case Command::Status: return WithExitStatuses(MessageId::HelpStatus, command);
    case Command::TestPrint: return WithExitStatuses(MessageId::HelpTestPrint, command);
    }
    return Render(MessageId::HelpProgram);
}

}  // namespace lomvara::cli
