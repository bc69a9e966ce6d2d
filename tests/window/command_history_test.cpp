#include "window/command_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lomvara {
namespace {

// Up from a half-typed line and Down again, as in a terminal.
TEST(CommandHistory, UpRecallsOlderCommandsAndDownComesBackToTheDraft) {
    CommandHistory history({"1B 40", "1B 69"});
    EXPECT_EQ(history.newer(), std::nullopt);
    EXPECT_EQ(history.older("1B 7"), "1B 69");
    EXPECT_EQ(history.older("1B 69"), "1B 40");
    EXPECT_EQ(history.older("1B 40"), std::nullopt);  // the oldest stays
    EXPECT_EQ(history.newer(), "1B 69");
    EXPECT_EQ(history.newer(), "1B 7");
    EXPECT_EQ(history.newer(), std::nullopt);

    // A command sent starts browsing from the newest again.
    history.older("");
    history.older("");
    history.add("10 04 01");
    EXPECT_EQ(history.older(""), "10 04 01");
}

TEST(CommandHistory, KeepsTheNewestFiftyWithoutRepeatsOfTheNewestOrBlanks) {
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.push_back(std::to_string(i));
    CommandHistory history(many);
    ASSERT_EQ(history.entries().size(), CommandHistory::kLimit);
    EXPECT_EQ(history.entries().front(), "10");

    history.add("59");
    history.add("  ");
    history.add("");
    EXPECT_EQ(history.entries().back(), "59");
    history.add("1B 69");
    history.add("58");  // an older command sent again is the newest now
    EXPECT_EQ(history.entries().size(), CommandHistory::kLimit);
    EXPECT_EQ(history.entries().front(), "12");
    EXPECT_EQ(history.entries().back(), "58");
}

}  // namespace
}  // namespace lomvara
