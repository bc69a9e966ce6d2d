// /etc/passwd and /etc/group as the program reads them itself when the system's lookup has
// no answer.

#include "serial/user_database_posix.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace lomvara {
namespace {

using Fields = std::vector<std::string>;

TEST(UserDatabaseLine, FindsTheLineOfTheIdAndPassesOverBrokenOnes) {
    const std::string group =
        "root:x:0:\n"
        "# a comment line has no fields\n"
        "broken:x:20\n"
        ":x:20:nameless\n"
        "dialout:x:20:kassa,admin\n"
        "uucp:x:10x:\n"
        "plugdev:x:46:kassa";
    const struct {
        unsigned id;
        Fields fields;
    } cases[] = {
        {0, {"root", "x", "0", ""}},
        {20, {"dialout", "x", "20", "kassa,admin"}},
        {46, {"plugdev", "x", "46", "kassa"}},
        {10, {}},
        {99, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(UserDatabaseLine(group, c.id), c.fields) << c.id;
    EXPECT_EQ(UserDatabaseLine("kassa:x:1000:1000:Kassa,,,:/home/kassa:/bin/bash\n", 1000)[3], "1000");
}

// Every system has root in its files, under its own name and group.
TEST(FileUserAccount, ReadsTheSystemsOwnFiles) {
    const auto root = FileUserAccount(0);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->name, "root");
    EXPECT_EQ(root->group, 0u);
    EXPECT_EQ(FileGroupName(0), "root");
    EXPECT_FALSE(FileGroupListsMember(0, "no such user"));
}

}  // namespace
}  // namespace lomvara
