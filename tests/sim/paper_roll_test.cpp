/*
 * Feeds printer bytes to a PaperRoll and compares the receipts it hands back, line by line and
 * with their width in columns. A roll keeps its state between feeds, including a command that is
 * only partly received, and returns a receipt once a cut arrives. The table of cases and the split
 * command check this on short inputs, while the preview test sends whole receipts built by
 * BuildTestReceipt. The PNG test stands apart and looks only at the encoded bytes.
 */
#include "sim/paper_roll.h"

#include <gtest/gtest.h>

#include "protocol/test_receipt.h"
#include "sim/paper_picture.h"

namespace lomvara::sim {
namespace {

using Lines = std::vector<std::string>;

TEST(PaperRoll, ReadsTextTablesAndCutsAndShowsWhatItCannotRead) {
    const struct {
        // Each input ends in a cut, which is what makes feed return a receipt. An unknown command
        // must take its arguments with it: in 1B 4A 20 the last byte would otherwise print as a
        // space.
        const char* name;
        Bytes bytes;
        Lines lines;
    } cases[] = {
        {"text and line feeds", {'a', 'b', 0x0A, 'c', 0x0D, 0x0A, 0x1B, 0x69}, {"ab", "c"}},
        {"the last line is printed before the cut", {'x', 0x1B, 0x69}, {"x"}},
        {"PC866 and back to PC437 on ESC @",
         {0x1B, 0x74, 17, 0x8F, 0xE0, 0x0A, 0x1B, 0x40, 0x8F, 0x0A, 0x1D, 0x56, 0x00}, {"Пр", "Å"}},
        {"an unknown table is shown and the old one kept", {0x1B, 0x74, 5, 0xE0, 0x0A, 0x1B, 0x69}, {"<1B 74 05>α"}},
        {"unknown commands whole with their arguments",
         {0x1B, 0x4A, 0x20, 'A', 0x1D, 0x21, 0x11, 0x07, 0x1B, 0x2A, 0x0A, 0x1B, 0x69}, {"<1B 4A 20>A<1D 21 11><07><1B 2A>"}},
        {"the probe and real-time requests print nothing", {0x1B, 0x76, 0x10, 0x04, 0x02, 'k', 0x0A, 0x1B, 0x69}, {"k"}},
        {"GS V with its feed", {'z', 0x1D, 0x56, 0x42, 0x03}, {"z"}},
    };
    for (const auto& c : cases) {
        // A new roll for each case, so that a table chosen by one does not change how the next is
        // read.
        PaperRoll roll;
        const auto receipts = roll.feed(c.bytes);
        ASSERT_EQ(receipts.size(), 1U) << c.name;
        EXPECT_EQ(receipts[0].lines, c.lines) << c.name;
        // No case sets a width, so this is the roll's default.
        EXPECT_EQ(receipts[0].columns, 48) << c.name;
    }
}

TEST(PaperRoll, ACommandSplitBetweenReadsIsReadWhole) {
    PaperRoll roll;
    const Bytes whole = {0x1B, 0x26, 0x50, 0x35, 0x3C, 0x1B, 0x74, 17, 0x80, 0x0A, 0x1B, 0x69};
    std::vector<PrintedReceipt> receipts;
    for (const std::uint8_t byte : whole) {
        // One byte per call cuts every command apart. If the roll forgot the 1B between calls, the
        // rest of the first command would print as "&P5<".
        auto some = roll.feed(Bytes{byte});
        receipts.insert(receipts.end(), some.begin(), some.end());
    }
    ASSERT_EQ(receipts.size(), 1U);
    EXPECT_EQ(receipts[0].lines, Lines{"А"});
    // The width written decides the columns, as on a printer; the setting is kept.
    EXPECT_EQ(receipts[0].columns, 32);
    EXPECT_EQ(roll.settings().at(0x35), 0x3C);
}

TEST(PaperRoll, PrintsTheTestReceiptAsItsPreviewSays) {
    for (const CodePage& page : KnownCodePages()) {
        for (const int columns : {32, 48}) {
            TestReceiptInput input{.program = "lomvara 1.0.0", .dateTime = "2027-01-02 22:30", .port = "/dev/ttyS0",
                                   .lineSettings = "9600 8-N-1", .written = {}, .codePage = page.number,
                                   .paperColumns = columns, .language = Language::Russian};
            const auto receipt = BuildTestReceipt(input);
            PaperRoll roll;
            // Parameter 0x35 holds the width: 0x50 gives 48 columns and 0x3C gives 32. It is sent
            // before the receipt, because a roll starts at 48.
            const Bytes width = SetParameterFrame(0x35, columns == 48 ? 0x50 : 0x3C);
            roll.feed(width);
            const auto printed = roll.feed(receipt->bytes);
            // Ends the test before printed[0] is read if no receipt came out.
            ASSERT_EQ(printed.size(), 1U);
            std::string text;
            for (const std::string& line : printed[0].lines) text += line + '\n';
            // The paper runs four newlines past the end of the preview's text.
            EXPECT_EQ(text, receipt->previews[0].text + "\n\n\n\n") << page.name << ' ' << columns;
        }
    }
}

TEST(MonochromePng, HasTheSignatureTheSizeAndTheChunks) {
    // At one bit per pixel, 16 pixels take 2 bytes, so two rows need the 4 bytes given.
    const Bytes png = MonochromePng(16, 2, {0xFF, 0x00, 0x00, 0x01});
    // The signature takes 8 bytes, IHDR 25 and IEND 12, so a file with image data must be longer.
    // The check also keeps the ranges below within the array.
    ASSERT_GT(png.size(), 8U + 25U + 12U);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
    // Width and height, big-endian, follow the 8-byte signature and the 4-byte length and 4-byte
    // type of IHDR.
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 24), (Bytes{0, 0, 0, 16, 0, 0, 0, 2}));
    // IEND carries no data, so its length is zero and its checksum is the same in every PNG.
    EXPECT_EQ(Bytes(png.end() - 12, png.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

}  // namespace
}  // namespace lomvara::sim
