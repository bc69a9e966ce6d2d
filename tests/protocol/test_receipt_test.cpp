/*
 * Builds test receipts from one sample input and checks both results: the bytes for the printer
 * and the text previews. Whole receipts are compared with golden files, two for each known code
 * page, while separate tests pin the rules a golden file would not explain: the leading and
 * closing commands, the rows of upper-half bytes, line widths and the replacement of characters a
 * table lacks. The last tests cover the helpers for encoding, paper width and wrapping. The golden
 * files must exist in LOMVARA_GOLDEN_DIR unless the run is told to write them.
 */
#include "protocol/test_receipt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/text.h"
#include "protocol/hex_command.h"

namespace lomvara {
namespace {

// Each value is fixed, the date included, so the same code page gives the same receipt on every
// run and can be held against a stored file. The width of 48 columns makes the receipt carry a
// single preview.
TestReceiptInput SampleInput(std::uint8_t codePage) {
    return {.program = "lomvara 1.0.0",
            .dateTime = "2027-01-02 22:30",
            .port = "/dev/ttyUSB0",
            .lineSettings = "9600 8-N-1",
            .written = {{PrinterSetting::WidthPaper, "80"}, {PrinterSetting::TypePaper, "4"}},
            .codePage = codePage,
            .paperColumns = 48,
            .language = Language::Russian};
}

// 16 bytes a line, so a change shows as a line of its own in a diff.
std::string HexLines(const Bytes& bytes) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        // The end is capped at the size, so the last line may be short: 20 bytes give a line of 16
        // and a line of 4.
        const Bytes line(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 16, bytes.size())));
        text += FormatHex(line) + '\n';
    }
    return text;
}

std::string GoldenPath(const std::string& name) { return std::string(LOMVARA_GOLDEN_DIR) + "/" + name; }

// LOMVARA_UPDATE_GOLDEN=1 writes the files anew, for a change made on purpose; the diff is then
// reviewed like code.
void ExpectGolden(const std::string& name, const std::string& actual) {
    // The temporary stream is closed at the end of this statement, so the read below sees the
    // complete new file and the comparison then passes. Only the variable's presence is tested,
    // not its value.
    if (std::getenv("LOMVARA_UPDATE_GOLDEN")) std::ofstream(GoldenPath(name), std::ios::binary) << actual;
    std::ifstream file(GoldenPath(name), std::ios::binary);
    // Returns from this helper alone; the calling test goes on to its next file.
    ASSERT_TRUE(file) << GoldenPath(name);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str()) << name;
}

TEST(TestReceipt, BytesAndPreviewMatchTheGoldenFilePerCodePage) {
    for (const CodePage& page : KnownCodePages()) {
        const auto receipt = BuildTestReceipt(SampleInput(page.number));
        ASSERT_TRUE(receipt);
        const std::string stem = "test_receipt_cp" + std::to_string(page.number);
        ExpectGolden(stem + ".hex", HexLines(receipt->bytes));
        // Guards the call to front() below, which is undefined on an empty list.
        ASSERT_EQ(receipt->previews.size(), 1U);
        ExpectGolden(stem + ".txt", receipt->previews.front().text);
    }
}

TEST(TestReceipt, StartsWithInitialiseAndTheTableAndEndsWithFeedAndCut) {
    for (const CodePage& page : KnownCodePages()) {
        const Bytes bytes = BuildTestReceipt(SampleInput(page.number))->bytes;
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x1B, 0x40, 0x1B, 0x74, page.number}));
        EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0x0A, 0x0A, 0x0A, 0x0A, 0x1B, 0x69}));
        EXPECT_LE(bytes.size(), kMaxTestReceiptBytes);
        // Nothing but the two leading commands and the cut may hold an ESC, or the printer would
        // take text for a command.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0x1B), 3);
    }
}

TEST(TestReceipt, HoldsEveryByteOfTheUpperHalfInRowsOfSixteen) {
    const Bytes bytes = BuildTestReceipt(SampleInput(kCyrillicCodePage))->bytes;
    // Eight rows, 0x80 to 0xF0. The line feed added to each means a row must end right after its
    // sixteenth byte, so a row broken in the middle or run into the next is not found.
    for (int row = 0x80; row < 0x100; row += 16) {
        Bytes line;
        for (int b = row; b < row + 16; ++b) line.push_back(static_cast<std::uint8_t>(b));
        line.push_back(0x0A);
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), line.begin(), line.end()), bytes.end()) << row;
    }
}

TEST(TestReceipt, UnknownPaperPreviewsBothWidthsAndItsShadesFitTheNarrowOne) {
    auto input = SampleInput(kCyrillicCodePage);
    // Without a width the builder cannot choose one preview, so it gives both, the narrow one
    // first. Clearing the written settings as well brings out the sentence looked for below, which
    // says none were set in this connection.
    input.paperColumns.reset();
    input.written.clear();
    const auto receipt = BuildTestReceipt(input);
    ASSERT_EQ(receipt->previews.size(), 2U);
    EXPECT_EQ(receipt->previews[0].columns, 32);
    EXPECT_EQ(receipt->previews[1].columns, 48);
    const std::string& narrow = receipt->previews[0].text;
    std::string shadeRow;
    for (int i = 0; i < 32; ++i) shadeRow += "\u2591";
    // The line feeds on both sides demand a line of exactly 32 shades.
    EXPECT_NE(narrow.find("\n" + shadeRow + "\n"), std::string::npos);
    // The phrase stops after 31 characters; a longer one could be split by the break at 32 columns
    // and not be found.
    EXPECT_NE(narrow.find("В этом подключении настройки не"), std::string::npos);
    // The 42 and 48 rulers wrap at 32 columns; at 48 all three stand whole.
    EXPECT_NE(narrow.find("----+----1----+----2----+----3-|\n"), std::string::npos);
    EXPECT_EQ(narrow.find("----+----1----+----2----+----3----+----4-|"), std::string::npos);
    EXPECT_NE(receipt->previews[1].text.find("----+----1----+----2----+----3----+----4----+--|\n"), std::string::npos);
    // Every printed line fits its paper.
    for (const ReceiptPreview& preview : receipt->previews) {
        // Widths are compared in characters: a Cyrillic letter takes two bytes in UTF-8 but one
        // column.
        std::istringstream lines(preview.text);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(Utf8CharacterCount(line), static_cast<std::size_t>(preview.columns)) << line;
    }
}

TEST(TestReceipt, ALatinTableGetsAnEnglishHeaderAndQuestionMarksForCyrillic) {
    // The sample asks for Russian, so the English header comes from the table and not from the
    // language setting.
    const auto receipt = BuildTestReceipt(SampleInput(kLatinCodePage));
    const std::string& text = receipt->previews.front().text;
    EXPECT_NE(text.find("TEST RECEIPT"), std::string::npos);
    EXPECT_NE(text.find("Paper roll width: 80"), std::string::npos);
    EXPECT_NE(text.find("The quick brown fox jumps over the lazy dog"), std::string::npos);
    // One question mark stands for each missing letter and blanks stay, so words of five, two and
    // three letters keep their shape.
    EXPECT_NE(text.find("????? ?? ???"), std::string::npos);
    EXPECT_EQ(text.find("ПРОБНЫЙ"), std::string::npos);
}

TEST(TestReceipt, AnUnknownTableGivesNoReceipt) {
    EXPECT_FALSE(BuildTestReceipt(SampleInput(5)));
}

TEST(CodePages, EncodeAndDecodeAreInverseOverTheUpperHalf) {
    for (const CodePage& page : KnownCodePages()) {
        for (int value = 0x20; value < 0x100; ++value) {
            // 0x7F is a control character, like those below 0x20 where the loop starts. For the
            // rest, a round trip fails if two bytes of a table share a character, because encoding
            // can return only one of them.
            if (value == 0x7F) continue;
            const auto byte = static_cast<std::uint8_t>(value);
            EXPECT_EQ(EncodeText(page, PrintedCharacter(page, byte)), (Bytes{byte})) << page.name << ' ' << value;
        }
    }
    const auto pc866 = *CodePageByNumber(kCyrillicCodePage);
    EXPECT_EQ(EncodeText(pc866, "Ёё░█"), (Bytes{0xF0, 0xF1, 0xB0, 0xDB}));
    EXPECT_EQ(EncodeText(pc866, "€"), (Bytes{'?'}));
    EXPECT_EQ(PrintedCharacter(pc866, 0x0A), "");
}

TEST(PaperColumns, GivesTheColumnsOfTheTwoWidths) {
    EXPECT_EQ(PaperColumns("60"), 32);
    EXPECT_EQ(PaperColumns("80"), 48);
    EXPECT_EQ(PaperColumns(""), std::nullopt);
    EXPECT_EQ(PaperColumns("70"), std::nullopt);
}

TEST(WrapAtColumns, CutsInCharactersNotBytes) {
    // Five letters are ten bytes, so cutting by bytes would give five lines instead of three. An
    // empty text still gives one empty line, and a text that just fits gets no empty line after
    // it.
    EXPECT_EQ(WrapAtColumns("абвгд", 2), (std::vector<std::string>{"аб", "вг", "д"}));
    EXPECT_EQ(WrapAtColumns("", 32), (std::vector<std::string>{""}));
    EXPECT_EQ(WrapAtColumns("abcd", 4), (std::vector<std::string>{"abcd"}));
}

}  // namespace
}  // namespace lomvara
