// The table of options against what a user reads: each command's --help shows every option
// the command takes with its help from the table, and both man pages name them, so a new row
// cannot go out unexplained.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/arguments.h"
#include "cli_process.h"
#include "i18n/message.h"

namespace lomvara::test {
namespace {

using cli::Command;
using ::testing::HasSubstr;

// The page as its reader sees the names: roff writes a hyphen as \-.
std::string ManPage(const std::string& path) {
    std::ifstream file(path);
    std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (std::size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
    return page;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return parts;
}

// "ini show --help" as words; the program's own help is --help alone.
std::vector<std::string> HelpCall(Command command) {
    std::vector<std::string> call;
    if (command != Command::None) call = Split(cli::CommandName(command), ' ');
    call.push_back("--help");
    return call;
}

std::string HelpOf(Command command, const std::string& locale) { return RunCli(HelpCall(command), locale).out; }

// The line that lays the option out: "  --port П ...", "  --trace[=Ф] ...".
bool IsLineOf(const std::string& line, const std::string& option) {
    const std::string start = "  " + option;
    return line.starts_with(start) && line.size() > start.size() && (line[start.size()] == ' ' || line[start.size()] == '[');
}

const Command kEveryCommand[] = {Command::None,  Command::Ports, Command::Detect,  Command::Probe,
                                 Command::Write, Command::Cut,   Command::Send,    Command::Provision,
                                 Command::IniShow, Command::IniSave, Command::Ini, Command::Status, Command::TestPrint};
const Command kCommandsWithOptions[] = {Command::Ports, Command::Detect,    Command::Probe,   Command::Write,
                                        Command::Cut,   Command::Send,      Command::Provision, Command::IniShow,
                                        Command::IniSave, Command::Status, Command::TestPrint};

const struct {
    const char* locale;
    Language language;
} kLanguagesShown[] = {{kRussianLocale, Language::Russian}, {"en_US.UTF-8", Language::English}};

TEST(CliOptions, EveryOptionIsInTheHelpOfEachCommandThatTakesItAndInBothManPages) {
    const std::string russian = ManPage(LOMVARA_SOURCE_DIR "/packaging/lomvara-cli.1.in");
    const std::string english = ManPage(LOMVARA_SOURCE_DIR "/packaging/en/lomvara-cli.1.in");
    ASSERT_FALSE(russian.empty());
    ASSERT_FALSE(english.empty());
    for (const cli::OptionSpec& option : cli::Options()) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        EXPECT_THAT(russian, HasSubstr(name));
        EXPECT_THAT(english, HasSubstr(name));
        for (const Command command : kCommandsWithOptions) {
            if (!option.takes(command)) continue;
            for (const auto& shown : kLanguagesShown) {
                EXPECT_THAT(HelpOf(command, shown.locale), HasSubstr(name))
                    << cli::CommandName(command) << ' ' << shown.locale;
            }
        }
    }
}

// A command that takes an option and has no help for it would list it bare; help for one
// that does not take it would document what is refused; two would leave one unread.
TEST(CliOptions, EveryRowHasOneHelpForEachCommandThatTakesItAndNoneForTheOthers) {
    for (const cli::OptionSpec& option : cli::Options()) {
        SCOPED_TRACE(std::string(option.name));
        // The help names the value the option waits for, and a flag has none to name.
        EXPECT_EQ(option.valueName.has_value(), option.value != cli::OptionValue::None);
        for (const Command command : kEveryCommand) {
            const auto helps = std::ranges::count_if(option.help, [&](const cli::OptionHelp& help) {
                return help.names(command);
            });
            EXPECT_EQ(helps, option.takes(command) ? 1 : 0) << Join(HelpCall(command), " ");
        }
    }
}

// Each option line as a reader finds it: the option and its value name, then the row's help
// for that command, its further lines under its first, and the text in the same column in
// every command and both languages (counted in characters: a Cyrillic letter is two bytes).
TEST(CliOptions, EachCommandsHelpShowsItsOptionsHelpAlignedBesideThemInBothLanguages) {
    std::set<std::size_t> columns;
    for (const Command command : kCommandsWithOptions) {
        for (const auto& shown : kLanguagesShown) {
            SCOPED_TRACE(cli::CommandName(command) + " " + shown.locale);
            const std::vector<std::string> lines = Split(HelpOf(command, shown.locale), '\n');
            for (const cli::OptionSpec& option : cli::Options()) {
                const std::optional<MessageId> help = option.helpFor(command);
                if (!help) continue;
                const std::string name(option.name);
                SCOPED_TRACE(name);
                const auto line = std::ranges::find_if(lines, [&](const std::string& text) { return IsLineOf(text, name); });
                ASSERT_NE(line, lines.end());
                const std::vector<std::string> text = Split(Render(*help, shown.language), '\n');
                const std::size_t start = line->find(text.front(), 2 + name.size());
                ASSERT_NE(start, std::string::npos) << *line;
                EXPECT_EQ(line->substr(start), text.front());
                const std::string optionColumn = line->substr(0, start);
                if (option.valueName) {
                    EXPECT_THAT(optionColumn, HasSubstr(Render(*option.valueName, shown.language)));
                }
                const std::size_t column = Utf8CharacterCount(optionColumn);
                columns.insert(column);
                ASSERT_GE(static_cast<std::size_t>(lines.end() - line), text.size());
                for (std::size_t further = 1; further < text.size(); ++further)
                    EXPECT_EQ(line[further], std::string(column, ' ') + text[further]);
            }
        }
    }
    EXPECT_EQ(columns.size(), 1U);
}

// The catalogue wraps the help by hand: a line grown past a terminal's width breaks wherever
// the terminal likes.
TEST(CliHelp, NoLineIsWiderThanNinetyCharactersInEitherLanguage) {
    for (const Command command : kEveryCommand) {
        for (const auto& shown : kLanguagesShown) {
            SCOPED_TRACE(Join(HelpCall(command), " ") + " " + shown.locale);
            for (const std::string& line : Split(HelpOf(command, shown.locale), '\n'))
                EXPECT_LE(Utf8CharacterCount(line), 90U) << line;
        }
    }
}

}  // namespace
}  // namespace lomvara::test
