#pragma once
// What the simulated printer prints: the bytes it is sent, read as an ESC/POS printer reads
// them, become receipts of text lines at the printer's columns, one receipt per cut.
// Bytes it cannot read are printed as "<1B 4A 20>", never dropped, so a user sees what a
// printer would make of them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "protocol/code_pages.h"
#include "protocol/command_set.h"

namespace lomvara::sim {

struct PrintedReceipt {
    int columns;
    std::vector<std::string> lines;  // UTF-8, each at most `columns` characters
};

class PaperRoll {
public:
    PaperRoll();

    // The receipts the bytes finished; a command split between two calls is read whole.
    std::vector<PrintedReceipt> feed(const Bytes& bytes);

    // 48 until a paper width is written: 32 for 58 mm paper, 48 for 80 mm.
    int columns() const { return columns_; }
    // The settings written to it, by parameter code: what a printer keeps.
    const std::map<std::uint8_t, std::uint8_t>& settings() const { return settings_; }

private:
    // How many bytes the command at the start of `pending_` takes; 0 while more are needed.
    std::size_t readCommand();
    void character(std::uint8_t byte);
    void unknown(std::size_t length);
    void endLine();
    void cut();

    Bytes pending_;
    CodePage page_;
    int columns_;
    std::map<std::uint8_t, std::uint8_t> settings_;
    std::string line_;
    std::vector<std::string> lines_;
    std::vector<PrintedReceipt> finished_;
};

}  // namespace lomvara::sim
