/*
 * Feeds small command files, written as string literals, to ParseNamedCommands and looks names up
 * in the result with FindNamedCommand. A good text must give the commands in file order, each with
 * its bytes and the line it stood on. A text with faults must give one error that lists the bad
 * lines in Russian and English. Later tests narrow in on which byte sequences pass as a name and
 * on how strictly a lookup compares.
 */
#include "protocol/named_commands.h"

#include "protocol/hex_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomvara {
namespace {

using namespace std::literals;

TEST(ParseNamedCommands, ReadsWhatATeamWrites) {
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<NamedCommand> expected;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"comments and blank lines only", "# nothing yet\n\n   \n\t# indented\n", {}},
        {"one a line, blanks around the name",
         "  Обрезка   =  1B 69\nInit=1b40\n",
         {{"Обрезка", {0x1B, 0x69}, 1}, {"Init", {0x1B, 0x40}, 2}}},
        {"a name of several words, bytes as the hex field takes them",
         "Статус принтера = 0x10,0x04,0x01", {{"Статус принтера", {0x10, 0x04, 0x01}, 1}}},
        {"a comment after the bytes", "Init = 1B 40 # after a paper change", {{"Init", {0x1B, 0x40}, 1}}},
        {"Windows line ends and a byte order mark", "\xEF\xBB\xBF# shop\r\nCut = 1B 69\r\n",
         {{"Cut", {0x1B, 0x69}, 2}}},
        {"names differ by case", "cut = 1B 69\nCut = 1B 6D", {{"cut", {0x1B, 0x69}, 1}, {"Cut", {0x1B, 0x6D}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto commands = ParseNamedCommands(c.text);
        // An assertion and not an expectation, because the next line dereferences the result,
        // which holds no commands after an error.
        ASSERT_TRUE(commands.ok()) << commands.error().text();
        EXPECT_EQ(*commands, c.expected);
    }
}

// Each faulty line is named, in both languages; the good lines do not hide the bad ones.
TEST(ParseNamedCommands, NamesEveryFaultyLine) {
    const std::string text =
        "# shop\n"
        "Cut = 1B 69\n"
        "just a line\n"
        " = 1B 40\n"
        "Beep = 1B 7G\n"
        "Cut = 1B 6D\n"
        "Empty =   # to do\n"
        "\xCE\xE1\xF0\xE5\xE7\xEA\xE0 = 1B 69\n";  // cp1251
    const auto commands = ParseNamedCommands(text);
    ASSERT_FALSE(commands.ok());
    EXPECT_EQ(commands.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(commands.error().text(),
              "Строка 3: нет «=»: команда записывается как «Имя = 1B 40»\n"
              "Строка 4: нет имени перед «=»\n"
              "Строка 5: «Beep»: Символ «G» в позиции 5 не является шестнадцатеричной цифрой\n"
              "Строка 6: имя «Cut» уже есть в строке 2\n"
              "Строка 7: «Empty»: после «=» нет байтов\n"
              "Строка 8: имя не в кодировке UTF-8: сохраните файл в UTF-8");
    EXPECT_EQ(Render(commands.error().message, Language::English),
              "Line 3: no \"=\": a command is written as \"Name = 1B 40\"\n"
              "Line 4: no name before \"=\"\n"
              "Line 5: \"Beep\": The character \"G\" at position 5 is not a hexadecimal digit\n"
              "Line 6: the name \"Cut\" is already used on line 2\n"
              "Line 7: \"Empty\": no bytes after \"=\"\n"
              "Line 8: the name is not in UTF-8: save the file as UTF-8");
}

TEST(ParseNamedCommands, TakesWellFormedUtf8Only) {
    const std::string_view good[] = {"Ä", "€", "\xF0\x9F\x96\xA8"};
    // In order: two overlong forms, a surrogate (U+D800), a value past U+10FFFF, a sequence cut
    // short and a lone continuation byte. A check of lead and continuation bits alone would let
    // several of them through.
    const std::string_view bad[] = {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80"};
    for (const std::string_view name : good) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ParseNamedCommands(std::string(name) + " = 1B").ok());
    }
    for (const std::string_view name : bad) {
        // Shown as hex, since these bytes are not printable text.
        SCOPED_TRACE(FormatHex(Bytes(name.begin(), name.end())));
        EXPECT_FALSE(ParseNamedCommands(std::string(name) + " = 1B").ok());
    }
}

TEST(FindNamedCommand, MatchesTheWholeNameExactly) {
    const auto commands = ParseNamedCommands("Cut = 1B 69\nCut partly = 1B 6D\n");
    ASSERT_TRUE(commands.ok());
    // "Cut" stands first in the list, so a lookup that accepted a prefix would return 1B 69 here.
    EXPECT_EQ(FindNamedCommand(*commands, "Cut partly")->bytes, (Bytes{0x1B, 0x6D}));
    EXPECT_FALSE(FindNamedCommand(*commands, "cut"));
    EXPECT_FALSE(FindNamedCommand(*commands, "Cut "));
}

}  // namespace
}  // namespace lomvara
