// The table of options against what a user reads: each command's --help and both man pages
// name every option the command takes, so a new row cannot go out unexplained.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli_process.h"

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

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t space = text.find(' ', start);
        words.push_back(text.substr(start, space - start));
        start = space == std::string::npos ? text.size() : space + 1;
    }
    return words;
}

TEST(CliOptions, EveryOptionIsInTheHelpOfEachCommandThatTakesItAndInBothManPages) {
    const std::string russian = ManPage(LOMVARA_SOURCE_DIR "/packaging/lomvara-cli.1.in");
    const std::string english = ManPage(LOMVARA_SOURCE_DIR "/packaging/en/lomvara-cli.1.in");
    ASSERT_FALSE(russian.empty());
    ASSERT_FALSE(english.empty());
    const Command commands[] = {Command::Ports, Command::Detect,    Command::Probe,   Command::Write, Command::Cut,
                                Command::Send,  Command::Provision, Command::IniShow, Command::IniSave};
    for (const cli::OptionSpec& option : cli::Options()) {
        const std::string name(option.name);
        SCOPED_TRACE(name);
        EXPECT_THAT(russian, HasSubstr(name));
        EXPECT_THAT(english, HasSubstr(name));
        for (const Command command : commands) {
            if (!option.takes(command)) continue;
            for (const char* locale : {kRussianLocale, "en_US.UTF-8"}) {
                std::vector<std::string> call = Words(cli::CommandName(command));
                call.push_back("--help");
                EXPECT_THAT(RunCli(call, locale).out, HasSubstr(name)) << cli::CommandName(command) << ' ' << locale;
            }
        }
    }
}

}  // namespace
}  // namespace lomvara::test
