/*
 * Walks the sent commands with one index, position_, from 0 for the oldest to entries_.size() for
 * the line being typed, whose text waits in draft_.
 */
#include "window/command_history.h"

#include <utility>

#include "base/text.h"

namespace lomvara {

namespace {

void keepNewest(std::vector<std::string>& entries) {
    if (entries.size() > CommandHistory::kLimit)
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(CommandHistory::kLimit));
}

}  // namespace

CommandHistory::CommandHistory(std::vector<std::string> entries) : entries_(std::move(entries)) {
    keepNewest(entries_);
    position_ = entries_.size();
}

void CommandHistory::add(const std::string& command) {
    if (!IsBlank(command) && (entries_.empty() || entries_.back() != command)) {
        entries_.push_back(command);
        keepNewest(entries_);
    }
    // Set after keepNewest, which may have shortened the list, and also when a blank or repeated
    // command was not added.
    position_ = entries_.size();
    draft_.clear();
}

std::optional<std::string> CommandHistory::older(const std::string& shown) {
    // With two entries position_ goes 2, 1, 0; a further call returns nothing and leaves it at 0.
    if (position_ == 0) return std::nullopt;
    if (position_ == entries_.size()) draft_ = shown;
    return entries_[--position_];
}

std::optional<std::string> CommandHistory::newer() {
    if (position_ == entries_.size()) return std::nullopt;
    ++position_;
    return position_ == entries_.size() ? draft_ : entries_[position_];
}

}  // namespace lomvara
