/*
 * Holds the settings file to its format in both directions. ComposeSettingsFile turns setting
 * texts into cp1251 bytes, or refuses and names the field; going back, FindSettingTexts picks out
 * the keys a file holds, and ReadSettingTexts also fills the gaps with defaults. Both must agree
 * with the look-up of a single key, whose rules a table of small files pins down through
 * ReadIniValue. The same table is put to Wine's reader where the build provides it, and random
 * bytes check that broken content still gives valid UTF-8.
 */
#include "settings_file/settings_file.h"
#include "settings_file/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace lomvara {
namespace {

using namespace std::literals;

// CR LF stands between the lines but not after the last one, which makes 216 bytes; a closing line
// end would make 218.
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

// A setting's enum value is its position in SettingTexts and HeldSettingTexts alike.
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
    // An empty text still gets its key, so that reading the file back gives an empty text and not
    // the default.
    texts[index(PrinterSetting::Retraction)] = "";
    texts[index(PrinterSetting::IDPrinter)] = "Принтер №1 " + std::string(2000, '7');
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_TRUE(content.ok());
    EXPECT_NE(content->find("\r\nParity= Mark \r\n"), std::string::npos);
    EXPECT_NE(content->find("\r\nRetraction=\r\nTimePresenting="), std::string::npos);
    // The 1 after № is spelled \x31 because a hex escape takes in every hex digit that follows: a
    // plain 1 would be read as part of \xB9.
    EXPECT_TRUE(content->ends_with("\r\nIDPrinter=\xCF\xF0\xE8\xED\xF2\xE5\xF0 \xB9\x31 " +
                                   std::string(2000, '7')));
}

TEST(ComposeSettingsFile, RefusesATextCp1251CannotHoldAndNamesTheField) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::IDPrinter)] = "7😀4";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(content.error().text(),
              "Поле «Код ID принтера»: символ «😀» нельзя сохранить в кодировке Windows-1251");

    texts = DefaultSettingTexts();
    // Neither ö nor ß exists in cp1251; the message names the first one met.
    texts[index(PrinterSetting::Parity)] = "Größe";
    const Result<std::string> other = ComposeSettingsFile(texts);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().text(),
              "Поле «Четность»: символ «ö» нельзя сохранить в кодировке Windows-1251");
}

TEST(ComposeSettingsFile, RefusesALineBreakThatWouldAddKeys) {
    SettingTexts texts = DefaultSettingTexts();
    // Written as it stands, this text would end the Retraction line and put BaudRate=2400 on a
    // line of its own.
    texts[index(PrinterSetting::Retraction)] = "3\r\nBaudRate=2400";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_FALSE(content.ok());
    EXPECT_EQ(content.error().text(),
              "Поле «Ретракция»: перевод строки нельзя сохранить в файле настроек");
}

TEST(CodePage, ConvertsBothWaysAndReportsWhatCannotBeConverted) {
    EXPECT_EQ(*Utf8ToCp1251("Ёж €"), "\xA8\xE6 \x88");
    EXPECT_EQ(*Cp1251ToUtf8("\xA8\xE6 \x88"), "Ёж €");
    // The bare conversions fail on a byte they cannot map. ReadIniValue is more lenient: in the
    // table below the same byte 98 becomes U+FFFD and the rest of the value survives.
    EXPECT_EQ(Cp1251ToUtf8("a\x98").error().text(), "байт 98 не определён в кодировке Windows-1251");
    EXPECT_EQ(Utf8ToCp1251("a\xFF").error().text(), "текст не в кодировке UTF-8 (байт FF)");
}

TEST(ReadSettingTexts, GivesBackWhatWasSavedIncludingCyrillicAndEmptyTexts) {
    SettingTexts texts = DefaultSettingTexts();
    texts[index(PrinterSetting::Parity)] = "Чётность";
    texts[index(PrinterSetting::ControlFlow)] = "";
    // The '=' inside the text survives because a key ends at the first '=' of its line.
    texts[index(PrinterSetting::IDPrinter)] = "Код=№ 5 «х»";
    const Result<std::string> content = ComposeSettingsFile(texts);
    ASSERT_TRUE(content.ok());
    EXPECT_EQ(ReadSettingTexts(*content), texts);
}

TEST(ReadSettingTexts, FillsWhatTheFileLacksWithDefaults) {
    SettingTexts expected = DefaultSettingTexts();
    expected[index(PrinterSetting::WidthPaper)] = "80";
    expected[index(PrinterSetting::Retraction)] = "";
    // Retraction is present but empty, so it stays empty; only the ten keys the file does not name
    // take their defaults.
    EXPECT_EQ(ReadSettingTexts("[Lomvara]\nWidthPaper=80\nRetraction=\n"), expected);
    EXPECT_EQ(ReadSettingTexts(""), DefaultSettingTexts());
    // The sv suffix keeps the NUL bytes at the end; converted from a plain literal, the view would
    // stop at the first of them.
    EXPECT_EQ(ReadSettingTexts("\x89PNG\r\n\x1A\n\0\0\0"sv), DefaultSettingTexts());
}

// Which keys a file holds decides what the window reports as defaulted and what write --file
// and ini show take from the file: each key must be found exactly as FindIniValue finds it.
TEST(FindSettingTexts, FindsTheKeysTheFileHoldsAndNoOther) {
    using S = PrinterSetting;
    // A key with an empty value is held; one that is absent, or whose first line has no '=', is
    // not. The letter Ж appears in two encodings: byte C6 in cp1251 and bytes 16 04 in
    // little-endian UTF-16.
    const struct {
        std::string_view name;
        std::string_view content;
        std::vector<std::pair<S, std::string_view>> held;  // every other key is missing
    } cases[] = {
        {"empty", "", {}},
        {"not a settings file", "\x89PNG\r\n\x1A\n\0\0\0"sv, {}},
        {"an empty value is held", "[Lomvara]\nWidthPaper=80\nRetraction=\n", {{S::WidthPaper, "80"}, {S::Retraction, ""}}},
        {"section and keys in any case, blanks around",
         "[lomvara]\r\n  baudrate = 9600 \r\nPARITY=Odd\r\n",
         {{S::BaudRate, "9600"}, {S::Parity, "Odd"}}},
        {"a key line without '=' holds nothing", "[Lomvara]\nControlFlow\nControlFlow=No\n", {}},
        {"only the first section of the name", "[Other]\nBitData=7\n[Lomvara]\nBitData=8\n[Lomvara]\nIDPrinter=5\n",
         {{S::BitData, "8"}}},
        {"cp1251 on disk", "[Lomvara]\nIDPrinter=\xC6\n", {{S::IDPrinter, "Ж"}}},
        {"UTF-16 with its mark", "\xFF\xFE[\0L\0o\0m\0v\0a\0r\0a\0]\0\n\0T\0y\0p\0e\0P\0a\0p\0e\0r\0=\0\x16\x04"sv,
         {{S::TypePaper, "Ж"}}},
        {"unknown keys are no settings", "[Lomvara]\nSpeed=9600\nLengthPaperBeforeStop=90\n",
         {{S::LengthPaperBeforeStop, "90"}}},
    };
    for (const auto& c : cases) {
        HeldSettingTexts expected;
        for (const auto& [setting, text] : c.held) expected[index(setting)] = std::string(text);
        // Three things must agree for each file: the held texts with the table, each key with its
        // own FindIniValue look-up, and ReadSettingTexts with the held texts once defaults fill
        // the gaps.
        const HeldSettingTexts held = FindSettingTexts(c.content);
        EXPECT_EQ(held, expected) << c.name;
        for (const PrinterSettingInfo& info : AllPrinterSettings())
            EXPECT_EQ(held[index(info.setting)], FindIniValue(c.content, kSettingsSection, info.key)) << c.name << " " << info.key;
        EXPECT_EQ(ReadSettingTexts(c.content), WithDefaults(held)) << c.name;
    }
}

// A file without the section is told apart from one whose section holds no key.
TEST(HasIniSection, FindsAHeaderOfTheSectionAsTheLookUpDoes) {
    // Case and blanks inside the brackets do not matter, nor does text after them, and a header
    // needs no line end. Behind a semicolon it does not count.
    const struct {
        std::string_view content;
        bool has;
    } cases[] = {
        {"", false},
        {"WidthPaper=60\nTypePaper=2\n", false},
        {"[Other]\nWidthPaper=60\n", false},
        {"; [Lomvara]\nWidthPaper=60\n", false},
        {"[Lomvara]", true},
        {"[Other]\r\n[ lomvara ] ;note\r\n", true},
        {"\xFF\xFE[\0L\0o\0m\0v\0a\0r\0a\0]\0"sv, true},
    };
    for (const auto& c : cases) EXPECT_EQ(HasIniSection(c.content, kSettingsSection), c.has) << c.content;
}

struct ReadCase {
    std::string name;
    std::string content;
    std::string expected;  // value of key "Key" in section "Lomvara", default "DEF"
};

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// What the Windows reader answers for files a technician may have made by hand. The cases
// Windows' ANSI reader can answer in cp1251 are also put to Wine's, below.
std::vector<ReadCase> ReaderCases() {
    const std::string longValue(3000, 'v');
    std::string cut2047Ya;
    // Я takes two bytes in UTF-8, so this is 4094 bytes long: the limit of 2047 counts characters,
    // not bytes of the answer.
    for (int i = 0; i < 2047; ++i) cut2047Ya += "Я";
    const std::u16string_view notepadUnicode = u"\uFEFF[Lomvara]\r\nKey=Привет №1\r\n";

    return {
        // Lines end in LF, CR LF or several CRs; blanks, tabs and ^Z around a line do not count.
        {"lf", "[Lomvara]\nKey=v\nOther=w", "v"},
        {"crlf", "[Lomvara]\r\nKey=v\r\nOther=w", "v"},
        {"many crs", "[Lomvara]\r\r\nKey=v\r\r\r\nOther=w", "v"},
        {"lone crs", "[Lomvara]\rA=1\rKey=v", "v"},
        {"blanks around lines", "  [Lomvara]\t\n\t Key=v  \r\n", "v"},
        {"dos end of file", "[Lomvara]\nKey=v\x1A\r\n", "v"},
        {"vertical tab and form feed", "[Lomvara]\nKey=\vv\f", "v"},
        {"no-break space stays", "[Lomvara]\nKey=\xA0v\xA0", "\u00A0v\u00A0"},
        // A section runs to the next header, which is whatever stands between '[' and the
        // line's last ']', without the blanks around it.
        {"other section", "[Other]\nKey=x\n[Lomvara]\nKey=v", "v"},
        {"after section ends", "[Lomvara]\nA=1\n[Other]\nKey=x", "DEF"},
        {"text after the bracket", "[Lomvara] ;note\nKey=v", "v"},
        {"text after the bracket, no blank", "[Lomvara]=1\nKey=v", "v"},
        {"last bracket ends the name", "[Lomvara]x]\nKey=v", "DEF"},
        {"blanks inside the brackets", "[ Lomvara\t]\nKey=v", "v"},
        {"unclosed bracket", "[Lomvara\nKey=v", "DEF"},
        {"header behind a semicolon", ";[Lomvara]\nKey=v", "DEF"},
        // Key before the first '=', both without blanks.
        {"blanks around equals", "[Lomvara]\nKey \t=  v w \n", "v w"},
        {"tabs inside the value", "[Lomvara]\nKey\t=\tv\tw\t", "v\tw"},
        {"second equals in value", "[Lomvara]\nKey==a=b=", "=a=b="},
        {"case", "[LOMVARA]\nkEy=v", "v"},
        // Defaults, and an empty value that is no default.
        {"empty content", "", "DEF"},
        {"no section", "Key=v", "DEF"},
        {"no key", "[Lomvara]\nKeys=v\nKe=v", "DEF"},
        {"empty value", "[Lomvara]\nKey=", ""},
        {"blank value", "[Lomvara]\nKey=   ", ""},
        // What our own writer never writes.
        {"first key wins", "[Lomvara]\nKey=1\nKey=2", "1"},
        {"first section wins", "[Lomvara]\nA=1\n[Other]\n[lomvara]\nKey=2", "DEF"},
        {"semicolon comment", "[Lomvara]\n;Key=1\nKey=2", "2"},
        {"hash comment", "[Lomvara]\n  # Key=1\nKey=2", "2"},
        {"before first section", "Key=1\n[Lomvara]\nKey=2", "2"},
        {"first line naming the key has no equals", "[Lomvara]\nKey\nKey=2", "DEF"},
        // One pair of matching quotes goes, single or double.
        {"double quotes", "[Lomvara]\nKey=\" v \"", " v "},
        {"single quotes", "[Lomvara]\nKey='v w'", "v w"},
        {"one pair of quotes", "[Lomvara]\nKey=\"\"v\"\"", "\"v\""},
        {"quotes only at the ends", "[Lomvara]\nKey= \"v\" w\" ", "v\" w"},
        {"quotes that differ", "[Lomvara]\nKey='v\"", "'v\""},
        {"lone quote", "[Lomvara]\nKey=\"", "\""},
        {"empty quotes", "[Lomvara]\nKey=''", ""},
        // A NUL ends a name or a value.
        {"nul in value", "[Lomvara]\n\0\nKey=a\0b\r\nOther=w"s, "a"},
        {"nul after closing quote", "[Lomvara]\nKey='a'\0b"s, "a"},
        {"nul in key", "[Lomvara]\nKey\0x=v"s, "v"},
        {"blank before nul in key", "[Lomvara]\nKey \0x=v"s, "DEF"},
        {"nul in section", "[Lomvara\0x]\nKey=v"s, "v"},
        // Encodings: cp1251 unless a byte-order mark says UTF-8 or UTF-16.
        {"cp1251 value", "[Lomvara]\nKey=\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {"utf-8 with mark", "\xEF\xBB\xBF[Lomvara]\nKey=Привет", "Привет"},
        {"utf-16 little-endian", Utf16(notepadUnicode, false), "Привет №1"},
        {"utf-16 big-endian", Utf16(notepadUnicode, true), "Привет №1"},
        {"utf-16 odd last byte", Utf16(notepadUnicode, false) + "x", "Привет №1"},
        {"utf-16 mark only", "\xFF\xFE", "DEF"},
        {"utf-16 without mark", Utf16(u"[Lomvara]\nKey=v", false), "DEF"},
        {"undefined cp1251 byte", "[Lomvara]\nKey=a\x98z", "a\uFFFDz"},
        {"broken utf-8", "\xEF\xBB\xBF[Lomvara]\nKey=a\xD0z", "a\uFFFDz"},
        {"lone utf-16 surrogate", Utf16(u"\uFEFF[Lomvara]\nKey=a", false) + "\x00\xD8z\0"s,
         "a\uFFFDz"},
        // A value longer than 2047 characters is cut.
        {"long value", "[Lomvara]\nKey=" + longValue, longValue.substr(0, 2047)},
        {"long cyrillic value", "[Lomvara]\nKey=" + std::string(3000, '\xDF'), cut2047Ya},
    };
}

TEST(ReadIniValue, FollowsTheWindowsReader) {
    for (const ReadCase& c : ReaderCases()) {
        EXPECT_EQ(ReadIniValue(c.content, "Lomvara", "Key", "DEF"), c.expected) << c.name;
    }
}

#ifdef LOMVARA_WINDOWS_INI_READER
// Runs the Windows program that asks Windows' INI reader (windows_ini_reader.c) under Wine,
// in a Russian locale so that its ANSI code page is cp1251. One answer per listed file.
std::vector<std::string> AskWindowsIniReader(const std::string& listPath) {
    // The literals and macros join into one string at compile time. Z: is the drive under which
    // Wine shows the Unix root, so the Unix path can follow it directly. The path stands in single
    // quotes and must not contain one.
    const std::string command = "LC_ALL=ru_RU.UTF-8 WINEDEBUG=-all WINEPREFIX='" LOMVARA_WINE_PREFIX
                                "' '" LOMVARA_WINE "' '" LOMVARA_WINDOWS_INI_READER "' 'Z:" +
                                listPath + "' 2>/dev/null";
    std::FILE* output = ::popen(command.c_str(), "r");
    // An empty result is enough to report the failure: the caller compares the number of answers
    // with the number of files.
    if (output == nullptr) return {};
    std::vector<std::string> answers;
    std::string hex;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(output)) != EOF;) {
        if (c == '\r') continue;
        if (c != '\n') {
            hex += static_cast<char>(c);
            continue;
        }
        std::string bytes;
        // Two hex digits make one byte: "CFF0" gives CF F0. An empty line gives an empty string,
        // which still counts as an answer, since a value may be empty.
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        answers.push_back(std::move(bytes));
        hex.clear();
    }
    ::pclose(output);
    return answers;
}
#endif

// The same files, asked of Wine's GetPrivateProfileStringA: a reader written apart from ours
// and tested against Windows'. It answers in the ANSI code page (cp1251 here), so the cases
// whose answer cp1251 cannot hold stay with the table above.
TEST(ReadIniValue, AgreesWithWinesReader) {
#ifndef LOMVARA_WINDOWS_INI_READER
    GTEST_SKIP() << "needs wine and the mingw-w64 compiler";
#else
    test::TempFolder folder;
    std::vector<ReadCase> cases;
    std::string list;
    for (ReadCase& c : ReaderCases()) {
        // Leaves out the cases whose expected text holds U+FFFD, which has no cp1251 byte.
        if (!Utf8ToCp1251(c.expected).ok()) continue;
        // Numbered by the cases kept so far, not by table position, so file i, answer i and
        // cases[i] belong together even after some are left out.
        const std::string path = folder.file(std::to_string(cases.size()) + ".ini");
        test::WriteWholeFile(path, c.content);
        list += "Z:" + path + "\n";
        // Moved last, because the path and content above are still needed from c.
        cases.push_back(std::move(c));
    }
    test::WriteWholeFile(folder.file("list"), list);

    const std::vector<std::string> answers = AskWindowsIniReader(folder.file("list"));
    // Has to stop the test, since the loop below indexes answers by case.
    ASSERT_EQ(answers.size(), cases.size()) << "Wine did not answer every file";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Result<std::string> windows = Cp1251ToUtf8(answers[i]);
        ASSERT_TRUE(windows.ok()) << cases[i].name;
        // Compares the two readers with each other; the table's expected text is checked in the
        // test above.
        EXPECT_EQ(*windows, ReadIniValue(cases[i].content, "Lomvara", "Key", "DEF")) << cases[i].name;
    }
#endif
}

// Checks the shape of each sequence: the top bits of the lead byte give its length, and a stray
// continuation byte gives 0 and fails. For D0 followed by z, D0 asks for 2 bytes, but z is 7A,
// whose top bits are 01 and not 10, so the text is rejected.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80        ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        // Must come before the inner loop, which reads length - 1 bytes past the lead.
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
    // The fixed seed, used without a distribution, gives the same contents on every run, so a
    // failing round can be repeated.
    std::mt19937 random(4242);
    const std::string_view alphabet = "[]=;#\"\r\n \tLomvaraKEYkey\0\x98\xDF\xEF\xBB\xBF\xD0\xFF"sv;
    for (int round = 0; round < 3000; ++round) {
        std::string content(random() % 300, '\0');
        for (char& c : content) {
            // Odd rounds draw from the alphabet, rich in brackets, quotes, line ends and pieces of
            // byte-order marks; even rounds take raw bytes.
            c = round % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        }
        // Without this start, random bytes would rarely form the section and key, and the answer
        // would nearly always be the default. Multiples of 3 are odd and even in turn, so both
        // kinds of content get it.
        if (round % 3 == 0) content.insert(0, "[Lomvara]\nKey=");
        const std::string value = ReadIniValue(content, "Lomvara", "Key", "DEF");
        EXPECT_TRUE(isUtf8(value));
        EXPECT_EQ(value.find('\n'), std::string::npos);
    }
    // 8 MiB of raw bytes, against at most 299 random ones in the rounds above.
    std::string huge(8 << 20, '\0');
    for (char& c : huge) c = static_cast<char>(random());
    EXPECT_TRUE(isUtf8(ReadIniValue(huge, "Lomvara", "Key", "DEF")));
}

}  // namespace
}  // namespace lomvara
