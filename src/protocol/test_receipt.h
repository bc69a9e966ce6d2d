#pragma once
// The test receipt: the one proof on paper that settings took effect, since the printer has no
// command that reads them back. Pure data: both front ends send these bytes and show this text.
// Apart from the cut, every command in it is the common ESC/POS one (ESC @, ESC t), which the
// series' own documentation does not name.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/language.h"
#include "protocol/code_pages.h"
#include "protocol/command_set.h"

namespace lomvara {

struct TestReceiptInput {
    std::string program;       // "lomvara 1.0.0"
    std::string dateTime;      // as the front end shows it
    std::string port;          // "/dev/ttyUSB0"
    std::string lineSettings;  // "9600 8-N-1"
    // What was written in this connection, in the order it was written; empty: nothing was.
    std::vector<std::pair<PrinterSetting, std::string>> written;
    std::uint8_t codePage = kCyrillicCodePage;
    // The paper's columns when known (32 for 58 mm, 48 for 80 mm); unknown, the shade rows fit
    // the narrow paper and the preview shows both.
    std::optional<int> paperColumns;
    Language language = Language::Russian;
};

struct ReceiptPreview {
    int columns;
    std::string text;  // UTF-8, one printed line a line, wrapped as the printer wraps
};

struct TestReceipt {
    Bytes bytes;
    std::vector<ReceiptPreview> previews;
};

inline constexpr int kNarrowPaperColumns = 32;
inline constexpr int kWidePaperColumns = 48;
inline constexpr std::size_t kMaxTestReceiptBytes = 1536;

// The receipt; nothing when the code page is none the program knows (see KnownCodePages).
std::optional<TestReceipt> BuildTestReceipt(const TestReceiptInput& input);

// The columns of the paper a WidthPaper text gives ("60" → 32, "80" → 48), if any.
std::optional<int> PaperColumns(std::string_view widthPaperText);

// A line as the printer prints it at that many columns: cut into pieces of at most `columns`
// characters (UTF-8 is counted in characters); an empty line stays one empty line.
std::vector<std::string> WrapAtColumns(std::string_view line, int columns);

}  // namespace lomvara
