/*
 * Checks how a message, held as an id with named arguments, turns into text in the language asked
 * for. Arguments may be strings or further messages, and nested ones go through the same
 * rendering. Two pieces of shared state matter: the current language, used when a call names none,
 * and the handler told of unfilled placeholders. A test that depends on either sets it before
 * rendering.
 */
#include "i18n/message.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/message_check.h"

namespace lomvara {
namespace {

TEST(Render, PutsArgumentsWhereEachLanguageWantsThem) {
    const Message message(MessageId::PortNotFound, {{"port", "/dev/ttyUSB0"}});
    EXPECT_EQ(Render(message, Language::Russian), "Порт /dev/ttyUSB0 не найден");
    EXPECT_EQ(Render(message, Language::English), "Port /dev/ttyUSB0 not found");
}

TEST(Render, RendersNestedMessagesInTheSameLanguageAndJoinsLists) {
    const Message message(MessageId::PrinterGot,
                          {{"settings", std::vector<Message>{MessageId::SettingBaudRate,
                                                             MessageId::SettingWidthPaper}}});
    EXPECT_EQ(Render(message, Language::Russian),
              "Принтер получил: Скорость порта, Ширина рулона бумаги.");
    EXPECT_EQ(Render(message, Language::English), "The printer received: Port speed, Paper roll width.");
}

TEST(Render, JoinsLinesWithTheirOwnSeparator) {
    const Message message = Lines({Message(MessageId::PrinterNotConnected),
                                   Message(MessageId::PortNotFound, {{"port", "COM3"}})});
    EXPECT_EQ(Render(message, Language::English), "Printer not connected\nPort COM3 not found");
}

TEST(Render, LeavesAPlaceholderWithoutArgumentVisible) {
    // With no handler the braces simply stay in the text. The scope ends with this test, so the
    // failing handler is back for the tests after it.
    const test::ScopedUnfilledPlaceholderHandler asInTheProgram(nullptr);
    EXPECT_EQ(Render(Message(MessageId::PortNotFound), Language::English), "Port {port} not found");
}

// The handler every test program installs: an argument forgotten or misspelt fails the test
// that renders the message, whichever language it is rendered in.
TEST(Render, FailsTheTestOnAPlaceholderLeftUnfilled) {
    EXPECT_NONFATAL_FAILURE(Render(Message(MessageId::PortNotFound), Language::English),
                            "PortNotFound rendered without an argument for {port}");
    // The misspelt key "prot" does not fill {port}, so an argument that is present but wrong fails
    // just like a missing one.
    EXPECT_NONFATAL_FAILURE(Render(Message(MessageId::PortNotFound, {{"prot", "COM3"}}), Language::Russian),
                            "{port}");
    // The gap sits in a message nested inside Lines, so the report must come from inner messages
    // too.
    EXPECT_NONFATAL_FAILURE(Render(Lines({Message(MessageId::PortNotFound)}), Language::English),
                            "{port}");
}

TEST(Render, FollowsTheCurrentLanguage) {
    const Message message(MessageId::PortNotFound, {{"port", "COM3"}});
    // Set before each call because the message stores no language: the same object gives both
    // texts.
    SetCurrentLanguage(Language::English);
    EXPECT_EQ(Render(message), "Port COM3 not found");
    SetCurrentLanguage(Language::Russian);
    EXPECT_EQ(Render(message), "Порт COM3 не найден");
}

TEST(Placeholders, AreBracedNamesOnly) {
    // Names come in order of appearance and repeats are kept, hence "a" twice.
    EXPECT_EQ(Placeholders("{a} and {b_2}, {a}"),
              (std::vector<std::string_view>{"a", "b_2", "a"}));
    // JSON braces, a blank, a leading digit, an inner space and an unclosed brace must all pass as
    // plain text.
    EXPECT_TRUE(Placeholders(R"({"ports":[{"path":…}]} { } {1} {a b} {)").empty());
}

}  // namespace
}  // namespace lomvara
