/*
 * Builds a test receipt once as a list of encoded lines, then uses that list twice: joined with
 * printer commands as the bytes to send, and decoded back to text as the previews. The code page
 * has to be found first, because the lines are encoded and decoded through it. The header goes
 * into the list before the body, and the list's order is the printed order. Wrapping happens only
 * in the previews; the bytes carry unwrapped lines.
 */
#include "protocol/test_receipt.h"

#include <algorithm>

#include "base/text.h"
#include "i18n/message.h"

namespace lomvara {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::array<int, 3> kRulerWidths = {32, 42, 48};
constexpr std::array<char32_t, 4> kShades = {U'\u2591', U'\u2592', U'\u2593', U'\u2588'};
constexpr int kNumberedLines = 10;
// The cutter sits a few lines past the print head: without these the last lines are cut off.
constexpr int kFeedBeforeCut = 4;

// "----+----1----+----2----+----3-|": a mark every five characters, the tens' digit every ten,
// and the last character a bar, so a wrapped ruler shows where the line broke.
std::string Ruler(int width) {
    std::string ruler;
    for (int position = 1; position <= width; ++position) {
        // The end is tested first so that the bar wins over a digit or a plus: at width 32,
        // position 30 gives '3' and position 32 gives '|'.
        if (position == width) ruler += '|';
        else if (position % 10 == 0) ruler += static_cast<char>('0' + position / 10 % 10);
        else if (position % 5 == 0) ruler += '+';
        else ruler += '-';
    }
    return ruler;
}

std::string Repeated(char32_t point, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += EncodeUtf8(point);
    return text;
}

std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

// The receipt as the lines it prints, each in the table's bytes.
class ReceiptLines {
public:
    // The page is kept by reference and must outlive this object.
    ReceiptLines(const CodePage& page, Language language) : page_(page), language_(language) {}

    void text(std::string_view utf8) { lines_.push_back(EncodeText(page_, utf8)); }
    void message(const Message& message) { text(Render(message, language_)); }
    // Takes bytes already in the table's encoding and skips EncodeText, which the raw table rows
    // in Body need.
    void bytes(Bytes line) { lines_.push_back(std::move(line)); }
    void blank() { lines_.emplace_back(); }

    const std::vector<Bytes>& lines() const { return lines_; }

private:
    const CodePage& page_;
    Language language_;
    std::vector<Bytes> lines_;
};

void Header(ReceiptLines& receipt, const TestReceiptInput& input, const CodePage& page) {
    receipt.message(MessageId::ReceiptTitle);
    receipt.text(input.program);
    receipt.text(input.dateTime);
    // A receipt shown before any port is chosen has no connection to name.
    if (!input.port.empty()) receipt.text(input.port + " \u00B7 " + input.lineSettings);
    if (input.written.empty()) {
        receipt.message(MessageId::ReceiptNothingWritten);
    } else {
        receipt.message(MessageId::ReceiptWritten);
        for (const auto& [setting, value] : input.written)
            receipt.message({MessageId::ReceiptWrittenSetting, {{"setting", Message(SettingInfo(setting).label)}, {"value", value}}});
    }
    receipt.message({MessageId::ReceiptCodePage, {{"number", static_cast<long long>(page.number)}, {"name", page.name}}});
}

// shadeColumns must be at least 2, since the cut line at the end converts shadeColumns - 2 to an
// unsigned length. At 32 it is "8<" and 30 dashes, exactly one full row.
void Body(ReceiptLines& receipt, const CodePage& page, int shadeColumns) {
    receipt.blank();
    receipt.message(MessageId::ReceiptRulers);
    // All three widths go out whatever the paper, so on 32 columns the 42 ruler breaks and leaves
    // 10 characters on a second line.
    for (const int width : kRulerWidths) receipt.text(Ruler(width));
    receipt.blank();
    receipt.message(MessageId::ReceiptShades);
    for (const char32_t shade : kShades) receipt.text(Repeated(shade, shadeColumns));
    receipt.blank();
    receipt.message(MessageId::ReceiptLineHeight);
    for (int number = 1; number <= kNumberedLines; ++number) receipt.text(TwoDigits(number));
    receipt.blank();
    // One entry holds both pangrams: its Russian text and its English one.
    receipt.text(Render(MessageId::ReceiptPangram, Language::Russian));
    receipt.text(Render(MessageId::ReceiptPangram, Language::English));
    receipt.blank();
    receipt.message(MessageId::ReceiptUpperHalf);
    for (int row = 0x8; row <= 0xF; ++row) {
        Bytes line = EncodeText(page, HexByte(static_cast<std::uint8_t>(row * 16)).substr(0, 1) + "x ");
        // Raw codes, not encoded text, so that the paper shows the table's own glyphs: row 0x8
        // sends 0x80 to 0x8F and row 0xF ends at 0xFF.
        for (int column = 0; column < 16; ++column) line.push_back(static_cast<std::uint8_t>(row * 16 + column));
        receipt.bytes(std::move(line));
    }
    receipt.blank();
    receipt.text("8<" + std::string(static_cast<std::size_t>(shadeColumns - 2), '-'));
}

std::string Decoded(const CodePage& page, const Bytes& line) {
    std::string text;
    for (const std::uint8_t byte : line) text += PrintedCharacter(page, byte);
    return text;
}

std::string Preview(const CodePage& page, const std::vector<Bytes>& lines, int columns) {
    std::string text;
    for (const Bytes& line : lines)
        for (const std::string& printed : WrapAtColumns(Decoded(page, line), columns)) text += printed + '\n';
    return text;
}

}  // namespace

std::optional<TestReceipt> BuildTestReceipt(const TestReceiptInput& input) {
    const auto page = CodePageByNumber(input.codePage);
    if (!page) return std::nullopt;
    // A table without Cyrillic letters would print a Russian header as question marks.
    ReceiptLines receipt(*page, page->cyrillic ? input.language : Language::English);
    Header(receipt, input, *page);
    // With the width unknown the shade rows take 32 columns, which wrap on neither paper.
    Body(receipt, *page, input.paperColumns.value_or(kNarrowPaperColumns));

    TestReceipt result;
    // ESC @ resets the printer, so it must come before ESC t, which selects the table the
    // following bytes are written in.
    result.bytes = {kEsc, 0x40, kEsc, 0x74, page->number};
    for (const Bytes& line : receipt.lines()) {
        result.bytes.insert(result.bytes.end(), line.begin(), line.end());
        // A blank entry adds no bytes of its own and prints as this line feed alone.
        result.bytes.push_back(kLineFeed);
    }
    result.bytes.insert(result.bytes.end(), kFeedBeforeCut, kLineFeed);
    const Bytes cut = FullCutFrame();
    result.bytes.insert(result.bytes.end(), cut.begin(), cut.end());

    // A known width gives one preview, an unknown one gives two, at 32 and 48 columns.
    const std::vector<int> columns = input.paperColumns ? std::vector<int>{*input.paperColumns}
                                                        : std::vector<int>{kNarrowPaperColumns, kWidePaperColumns};
    for (const int width : columns) result.previews.push_back({width, Preview(*page, receipt.lines(), width)});
    return result;
}

std::optional<int> PaperColumns(std::string_view widthPaperText) {
    const auto code = EncodeSettingValue(PrinterSetting::WidthPaper, widthPaperText);
    if (!code.ok()) return std::nullopt;
    // 0x50 is 80 in decimal. Any other code the encoder accepts counts as narrow paper.
    return *code == 0x50 ? kWidePaperColumns : kNarrowPaperColumns;
}

std::vector<std::string> WrapAtColumns(std::string_view line, int columns) {
    std::vector<std::string> pieces;
    // At least one column, because a width of zero would take empty pieces and the loop below
    // would never end.
    const auto width = static_cast<std::size_t>(std::max(columns, 1));
    // The body runs once before the test, so an empty line gives one empty piece. A line of 42
    // characters at 32 columns gives pieces of 32 and 10.
    do {
        const std::string_view piece = FirstUtf8Characters(line, width);
        pieces.emplace_back(piece);
        line.remove_prefix(piece.size());
    } while (!line.empty());
    return pieces;
}

}  // namespace lomvara
