#pragma once
// /etc/passwd and /etc/group read by the program itself, for when the system's lookup has no
// answer: a program linked statically may find none of the modules that lookup asks. What the
// files do not say stays unsaid. POSIX only.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomvara {

struct UserAccount {
    std::string name;
    gid_t group = 0;  // the primary group
};

std::optional<UserAccount> FileUserAccount(uid_t id);
std::string FileGroupName(gid_t id);
// Whether /etc/group names the user among the group's members.
bool FileGroupListsMember(gid_t id, const std::string& user);

// The fields of the line whose id (the third field, as both files have it) is id; empty when
// no well-formed line has it.
std::vector<std::string> UserDatabaseLine(std::string_view text, unsigned id);

}  // namespace lomvara
