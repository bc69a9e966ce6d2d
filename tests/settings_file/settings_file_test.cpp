#include "settings_file/settings_file.h"
#include "settings_file/text_encoding.h"

#include <gtest/gtest.h>

#include <random>

namespace lomvara {
namespace {

using namespace std::literals;

constexpr std::string_view kDefaultsFile =
    "[Lomvara]\r\n"
    "BaudRate=115200\r\n"
    "BitData=8\r\n"
    "Parity=No\r\n"
    "ControlFlow=Hardware\r\n"
    "WidthPaper=60\r\n"
    "TypePaper=3\r\n"
    "LengthPaperBeforeCut=0\r\n"
    "Retraction=3\r\n"
    "TimePresenting=3\r\n"
    "HeightPrintedLine=24\r\n"
    "LengthPaperBeforeStop=90\r\n"
    "IDPrinter=74";

std::size_t index(PrinterSetting setting) { return static_cast<std::size_t>(setting); }

TEST(ComposeSettingsFile, WritesTheDefaultsAsThe216ByteFile) {
    const Result<std::string> content = ComposeSettingsFile(DefaultSettingTexts());
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(content->size(), 216u);
    EXPECT_EQ(*content, kDefaultsFile);
}

TEST(ComposeSettingsFile, WritesTextsAsTheyAreInCp1251AndUncut) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::Parity)] = " Mark ";
    texts[index(PrinterSetting::Retraction)] = "";
    texts[index(PrinterSetting::IDPrinter)] = "Принтер №1 " + std::string(2000, '7');
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_TRUE(content.ok());
    EXPECT_NE(content->find("\r\nParity= Mark \r\n"), std::string::npos);
    EXPECT_NE(content->find("\r\nRetraction=\r\nTimePresenting="), std::string::npos);
    EXPECT_TRUE(content->ends_with("\r\nIDPrinter=\xCF\xF0\xE8\xED\xF2\xE5\xF0 \xB9\x31 " +
                                   std::string(2000, '7')));
}

TEST(ComposeSettingsFile, RefusesATextCp1251CannotHoldAndNamesTheField) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::IDPrinter)] = "7😀4";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(content.error().message,
              "Поле «Код ID принтера»: символ «😀» нельзя сохранить в кодировке Windows-1251");

    texts = DefaultSettingTexts();
    texts[index(PrinterSetting::Parity)] = "Größe";
    const Result<std::string> other = ComposeSettingsFile(texts);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().message,
              "Поле «Четность»: символ «ö» нельзя сохранить в кодировке Windows-1251");
}

TEST(ComposeSettingsFile, RefusesALineBreakThatWouldAddKeys) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::Retraction)] = "3\r\nBaudRate=2400";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().message,
              "Поле «Ретракция»: перевод строки нельзя сохранить в файле настроек");
}

TEST(CodePage, ConvertsBothWaysAndReportsWhatCannotBeConverted) {
    EXPECT_EQ(*Utf8ToCp1251("Ёж €"), "\xA8\xE6 \x88");
    EXPECT_EQ(*Cp1251ToUtf8("\xA8\xE6 \x88"), "Ёж €");
    EXPECT_EQ(Cp1251ToUtf8("a\x98").error().message, "байт 98 не определён в кодировке Windows-1251");
    EXPECT_EQ(Utf8ToCp1251("a\xFF").error().message, "текст не в кодировке UTF-8 (байт FF)");
}

TEST(ReadSettingTexts, GivesBackWhatWasSavedIncludingCyrillicAndEmptyTexts) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::Parity)] = "Чётность";
    texts[index(PrinterSetting::ControlFlow)] = "";
    texts[index(PrinterSetting::IDPrinter)] = "Код=№ 5 «х»";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(ReadSettingTexts(*content), texts);
}

TEST(ReadSettingTexts, FillsWhatTheFileLacksWithDefaults) {
    SettingTexts expected = DefaultSettingTexts();
    expected[index(PrinterSetting::WidthPaper)] = "80";
    expected[index(PrinterSetting::Retraction)] = "";
    EXPECT_EQ(ReadSettingTexts("[Lomvara]\nWidthPaper=80\nRetraction=\n"), expected);
    EXPECT_EQ(ReadSettingTexts(""), DefaultSettingTexts());
    EXPECT_EQ(ReadSettingTexts("\x89PNG\r\n\x1A\n\0\0\0"sv), DefaultSettingTexts());
}

struct ReadCase {
    std::string_view name;
    std::string_view content;
    std::string_view expected;  // value of key "Key" in section "Lomvara", default "DEF"
};

TEST(ReadIniValue, FollowsTheWindowsReader) {
    const std::string longValue(3000, 'v');
    const std::string longFile = "[Lomvara]\nKey=" + longValue;
    const std::string cp1251LongFile = "[Lomvara]\nKey=" + std::string(3000, '\xDF');  // Я
    std::string cut2047Ya;
    for (int i = 0; i < 2047; ++i) cut2047Ya += "Я";

    const ReadCase cases[] = {
        // 1: lines end in LF, CR LF or several CRs; blanks and tabs around a line do not count.
        {"lf", "[Lomvara]\nKey=v\nOther=w", "v"},
        {"crlf", "[Lomvara]\r\nKey=v\r\nOther=w", "v"},
        {"many crs", "[Lomvara]\r\r\nKey=v\r\r\r\nOther=w", "v"},
        {"blanks around lines", "  [Lomvara]\t\n\t Key=v  \r\n", "v"},
        // 2: a section runs to the next header.
        {"other section", "[Other]\nKey=x\n[Lomvara]\nKey=v", "v"},
        {"after section ends", "[Lomvara]\nA=1\n[Other]\nKey=x", "DEF"},
        {"not a header", "[Lomvara] x\nKey=v", "DEF"},
        // 3: key before the first '=', both without blanks.
        {"blanks around equals", "[Lomvara]\nKey \t=  v w \n", "v w"},
        {"second equals in value", "[Lomvara]\nKey=a=b", "a=b"},
        // 4: letter case of section and key.
        {"case", "[LOMVARA]\nkEy=v", "v"},
        // 6: defaults, and an empty value that is no default.
        {"empty content", "", "DEF"},
        {"no section", "Key=v", "DEF"},
        {"no key", "[Lomvara]\nKeys=v\nKe=v", "DEF"},
        {"empty value", "[Lomvara]\nKey=", ""},
        {"blank value", "[Lomvara]\nKey=   ", ""},
        // What our own writer never writes, read as the Windows reader reads it.
        {"first key wins", "[Lomvara]\nKey=1\nKey=2", "1"},
        {"first section wins", "[Lomvara]\nA=1\n[Other]\n[lomvara]\nKey=2", "DEF"},
        {"semicolon comment", "[Lomvara]\n;Key=1\nKey=2", "2"},
        {"hash comment", "[Lomvara]\n  # Key=1\nKey=2", "2"},
        {"quotes", "[Lomvara]\nKey=\" v \"", " v "},
        {"one pair of quotes", "[Lomvara]\nKey=\"\"v\"\"", "\"v\""},
        {"lone quote", "[Lomvara]\nKey=\"v", "\"v"},
        {"before first section", "Key=1\n[Lomvara]\nKey=2", "2"},
        {"line without equals", "[Lomvara]\nKey\nKey=2", "2"},
        {"cp1251 value", "[Lomvara]\nKey=\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"utf-8 with mark", "\xEF\xBB\xBF[Lomvara]\nKey=Привет", "Привет"},
        {"undefined cp1251 byte", "[Lomvara]\nKey=a\x98z", "a\xEF\xBF\xBDz"},
        {"broken utf-8", "\xEF\xBB\xBF[Lomvara]\nKey=a\xD0z", "a\xEF\xBF\xBDz"},
        {"nul bytes", "[Lomvara]\n\0\nKey=a\0b"sv, "a\0b"sv},
        // 5: a value longer than 2047 characters is cut.
        {"long value", longFile, std::string_view(longValue).substr(0, 2047)},
        {"long cyrillic value", cp1251LongFile, cut2047Ya},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadIniValue(c.content, "Lomvara", "Key", "DEF"), c.expected) << c.name;
    }
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80        ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Whatever a file holds, the reader gives back one line of UTF-8 no longer than its limit.
TEST(ReadIniValue, SurvivesRandomContent) {
    std::mt19937 random(4242);
    const std::string_view alphabet = "[]=;#\"\r\n \tLomvaraKEYkey\0\x98\xDF\xEF\xBB\xBF\xD0\xFF"sv;
    for (int round = 0; round < 3000; ++round) {
        std::string content(random() % 300, '\0');
        for (char& c : content) {
            c = round % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        }
        if (round % 3 == 0) content.insert(0, "[Lomvara]\nKey=");
        const std::string value = ReadIniValue(content, "Lomvara", "Key", "DEF");
        EXPECT_TRUE(isUtf8(value));
        EXPECT_EQ(value.find('\n'), std::string::npos);
    }
    std::string huge(8 << 20, '\0');
    for (char& c : huge) c = static_cast<char>(random());
    EXPECT_TRUE(isUtf8(ReadIniValue(huge, "Lomvara", "Key", "DEF")));
}

}  // namespace
}  // namespace lomvara
