#pragma once
// What the hex field recalls with Up and Down, as a terminal's command line does.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lomvara {

class CommandHistory {
public:
    static constexpr std::size_t kLimit = 50;

    // Oldest first; only the newest kLimit are kept.
    explicit CommandHistory(std::vector<std::string> entries = {});

    // A command sent joins as the newest, unless it repeats the newest or is blank. Browsing
    // starts again from the line being typed.
    void add(const std::string& command);

    // Up: the next older command, or nothing at the oldest. Leaving the line being typed keeps
    // `shown` as its draft, which Down past the newest brings back.
    std::optional<std::string> older(const std::string& shown);
    // Down: the next newer command, then the draft; nothing once the draft shows.
    std::optional<std::string> newer();

    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    std::size_t position_;  // entries_.size(): the line being typed
    std::string draft_;
};

}  // namespace lomvara
