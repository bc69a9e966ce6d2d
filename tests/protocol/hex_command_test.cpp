/*
 * Checks the conversion between bytes and the hex text a user types, in both directions. FormatHex
 * is tested against fixed strings, then serves the parser's tests: it builds the long input and
 * turns parsed bytes back into text for a second parse. Fixed tables cover accepted spellings and
 * the exact refusal messages, and random texts look for anything the tables miss.
 */
#include "protocol/hex_command.h"

#include <gtest/gtest.h>

#include <random>

namespace lomvara {
namespace {

using namespace std::literals;

// Small values keep their leading zero, so 0x01 is "01", and no blank follows the last pair.
TEST(FormatHex, WritesUppercasePairsSeparatedBySingleBlanks) {
    EXPECT_EQ(FormatHex({0x1B, 0x26, 0x50, 0x01, 0x0B}), "1B 26 50 01 0B");
    EXPECT_EQ(FormatHex({0xFF}), "FF");
    EXPECT_EQ(FormatHex({}), "");
}

TEST(ParseHexCommand, ReadsTheBytesTheUserMeant) {
    struct Case {
        std::string_view text;
        Bytes bytes;
    };
    // Separators may be mixed, repeated or left out between whole bytes. In "0x1B690x00" a second
    // prefix directly follows a complete byte and still starts a new one. A text of separators
    // alone succeeds with no bytes, so a caller has to check for an empty command itself.
    const Case cases[] = {
        {"1B 69", {0x1B, 0x69}},
        {"FF 00 A5", {0xFF, 0x00, 0xA5}},
        {"1b 69", {0x1B, 0x69}},
        {"1B,69", {0x1B, 0x69}},
        {"1B  69", {0x1B, 0x69}},
        {"1B69", {0x1B, 0x69}},
        {"\t1b:26;50-01, 0b ", {0x1B, 0x26, 0x50, 0x01, 0x0B}},
        {"0x1B 0X69", {0x1B, 0x69}},
        {"0x1B690x00", {0x1B, 0x69, 0x00}},
        {"00", {0x00}},
        {"", {}},
        {" ,;:-\t", {}},
    };
    for (const Case& c : cases) {
        const Result<Bytes> result = ParseHexCommand(c.text);
        ASSERT_TRUE(result.ok()) << "'" << c.text << "': " << result.error().text();
        EXPECT_EQ(*result, c.bytes) << "'" << c.text << "'";
    }
}

TEST(ParseHexCommand, RefusesTheWholeTextAndNamesTheFault) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // Positions start at 1 and count characters, not UTF-8 bytes. A separator ends a byte, so "1
    // B" is a lone digit and not 1B. In "0x0x12" the prefix takes positions 1 and 2, the 0 is a
    // first digit, and the x at position 4 is refused.
    const Case cases[] = {
        {"1G 00", "Символ «G» в позиции 2 не является шестнадцатеричной цифрой"},
        {"1B 6", "В позиции 4 байт из одной цифры «6»: байт записывается двумя цифрами"},
        {"A", "В позиции 1 байт из одной цифры «A»: байт записывается двумя цифрами"},
        {"1", "В позиции 1 байт из одной цифры «1»: байт записывается двумя цифрами"},
        {"1B6 69", "В позиции 3 байт из одной цифры «6»: байт записывается двумя цифрами"},
        {"1 B", "В позиции 1 байт из одной цифры «1»: байт записывается двумя цифрами"},
        {"1B.69", "Символ «.» в позиции 3 не является шестнадцатеричной цифрой"},
        {"1B Ж9", "Символ «Ж» в позиции 4 не является шестнадцатеричной цифрой"},
        {"ЖЖ", "Символ «Ж» в позиции 1 не является шестнадцатеричной цифрой"},
        {"1B x69", "Символ «x» в позиции 4 не является шестнадцатеричной цифрой"},
        {"0x", "В позиции 1 после «0x» нет байта: за приставкой должны идти две цифры"},
        {"1B 0X 69", "В позиции 4 после «0X» нет байта: за приставкой должны идти две цифры"},
        {"0x0x12", "Символ «x» в позиции 4 не является шестнадцатеричной цифрой"},
    };
    for (const Case& c : cases) {
        const Result<Bytes> result = ParseHexCommand(c.text);
        ASSERT_FALSE(result.ok()) << "'" << c.text << "' gave " << FormatHex(*result);
        EXPECT_EQ(result.error().kind, ErrorKind::InvalidInput);
        EXPECT_EQ(result.error().text(), c.message) << "'" << c.text << "'";
    }
}

TEST(ParseHexCommand, AcceptsATextOfAnyLength) {
    Bytes expected;
    std::string text;
    for (int i = 0; i < 1500; ++i) {
        // The cast wraps at 256, so the 1500 bytes run through each value at least five times.
        expected.push_back(static_cast<std::uint8_t>(i));
        text += FormatHex({static_cast<std::uint8_t>(i)}) + " ";
    }
    const Result<Bytes> result = ParseHexCommand(text);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, expected);
}

// Random texts, biased towards the characters the parser cares about: whatever comes,
// it either gives bytes that read back the same or refuses with a message.
TEST(ParseHexCommand, SurvivesRandomTexts) {
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // The sv suffix keeps the length of the literal; without it the view would end at the embedded
    // \0. The two bytes of Ж are drawn separately, which yields broken UTF-8.
    const std::string_view alphabet = "0123456789abcdefABCDEFxXgG ,:;-\t\n\r.\0\xD0\x96\xFF"sv;
    for (int round = 0; round < 5000; ++round) {
        std::string text(random() % 40, '\0');
        for (char& c : text) {
            // Odd rounds draw from the alphabet, even rounds use arbitrary byte values.
            c = round % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        }
        const Result<Bytes> result = ParseHexCommand(text);
        if (result.ok()) {
            const Result<Bytes> again = ParseHexCommand(FormatHex(*result));
            ASSERT_TRUE(again.ok());
            EXPECT_EQ(*again, *result);
        } else {
            // Each refusal must say where the fault is, and this part of the word matches both «В
            // позиции» and «в позиции».
            EXPECT_NE(result.error().text().find("позиции"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace lomvara
