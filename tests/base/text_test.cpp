#include "base/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lomvara {
namespace {

TEST(Join, PutsTheSeparatorOnlyBetweenItems) {
    EXPECT_EQ(Join(std::vector<std::string>{}, ", "), "");
    EXPECT_EQ(Join(std::vector<std::string>{"COM1"}, ", "), "COM1");
    // An empty item keeps its place, so two separators stand side by side.
    EXPECT_EQ(Join(std::vector<std::string>{"COM1", "", "COM3"}, ", "), "COM1, , COM3");
    EXPECT_EQ(Join(std::array{7, 8}, " or "), "7 or 8");
    struct Named {
        std::string_view name;
    };
    // The optional third argument turns an item into text: a member pointer here, a callable
    // below, where 1 and 2 give "*" and "**".
    EXPECT_EQ(Join(std::array{Named{"a"}, Named{"b"}}, "+", &Named::name), "a+b");
    EXPECT_EQ(Join(std::array{1, 2}, "", [](int n) { return std::string(n, '*'); }), "***");
}

TEST(HexByte, IsTwoUpperCaseDigits) {
    EXPECT_EQ(HexByte(0x00), "00");
    EXPECT_EQ(HexByte(0x1B), "1B");
    EXPECT_EQ(HexByte(0xFF), "FF");
}

TEST(IsAsciiDigit, AcceptsZeroToNineOnly) {
    for (char c : std::string_view("0123456789")) EXPECT_TRUE(IsAsciiDigit(c)) << c;
    // Neighbours in ASCII, and the bytes of "²" and "٣" (digits to some locales).
    for (char c : std::string_view("/:aA \xC2\xB2\xD9\xA3")) EXPECT_FALSE(IsAsciiDigit(c)) << int(c);
}

TEST(EqualsIgnoringAsciiCase, FoldsOnlyLatinLetters) {
    const struct {
        std::string_view a, b;
        bool same;
    } cases[] = {
        {"Odd", "oDD", true},
        {"COM3", "com3", true},
        {"", "", true},
        {"@[`{", "@[`{", true},
        // The neighbours of A-Z and a-z are not letters: '@' is not '`', '[' is not '{'.
        {"@", "`", false},
        {"[", "{", false},
        {"Odd", "Od", false},
        {"Odd", "Odd ", false},
        // Cyrillic letters keep their bytes: "Ж" and "ж" differ, and no byte of them folds.
        {"Ж", "ж", false},
        {"Ж", "Ж", true},
        {"\xC0", "\xE0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(IsBlank, IsTheCLocaleSpaceSet) {
    for (char c : std::string_view(" \t\n\v\f\r")) EXPECT_TRUE(IsBlank(c)) << int(c);
    // The no-break space's bytes and the controls next to the blanks are not blank.
    for (char c : std::string_view("\x08\x0E\x1F\xC2\xA0")) EXPECT_FALSE(IsBlank(c)) << int(c);
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t "));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_FALSE(IsBlank("\xC2\xA0"));
}

TEST(PrintableAscii, ShowsSpaceToTildeAndADotForEveryOtherByte) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string_view text;
    } cases[] = {
        {{}, ""},
        {{0x20, 0x41, 0x7E}, " A~"},
        {{0x1F, 0x7F, 0x80, 0xFF, 0x00}, "....."},
        // A dot of the bytes and a dot for a byte look alike, as in every hex dump.
        {{0x2E, 0x0A}, ".."},
        {{0xD0, 0x96}, ".."},  // "Ж": two bytes, two dots
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableAscii(c.bytes), c.text);
    EXPECT_TRUE(IsPrintableAscii(' '));
    EXPECT_TRUE(IsPrintableAscii('~'));
    EXPECT_FALSE(IsPrintableAscii(0x7F));
    EXPECT_FALSE(IsPrintableAscii(0x1F));
}

TEST(Utf8Characters, WalkWholeCharacters) {
    struct Case {
        std::string_view text;
        std::size_t at;
        std::string_view character;
    };
    for (const Case& c : {Case{"ab", 0, "a"}, Case{"aЖb", 1, "Ж"}, Case{"€", 0, "€"},
                          Case{"x\xF0\x9F\x98\x80y", 1, "\xF0\x9F\x98\x80"},
                          // A broken text: a character ends after four bytes, or where the text does.
                          Case{"\xF0\x80\x80\x80\x80", 0, "\xF0\x80\x80\x80"}, Case{"a\xD0", 1, "\xD0"},
                          Case{"\x80\x80", 0, "\x80\x80"}}) {
        EXPECT_EQ(Utf8CharacterAt(c.text, c.at), c.character) << c.text;
    }
    EXPECT_EQ(FirstUtf8Characters("ЖЖaЖ", 3), "ЖЖa");
    EXPECT_EQ(FirstUtf8Characters("ЖЖ", 5), "ЖЖ");
    EXPECT_EQ(FirstUtf8Characters("ЖЖ", 0), "");
    EXPECT_EQ(Utf8CharacterCount("aЖ€\xF0\x9F\x98\x80"), 4U);
    EXPECT_EQ(Utf8CharacterCount(""), 0U);
}

}  // namespace
}  // namespace lomvara
