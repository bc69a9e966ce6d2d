/*
 * Stats the device, turns its owner and group ids into names, and passes these to NoAccessError
 * with three group checks. Each id lookup asks the system's user database first and goes to the
 * File... functions when that fails or has no entry. The process's groups and the database's are
 * read separately because they differ when a user was added to a group after logging in.
 */
#include "serial/permission_advice_posix.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "serial/user_database_posix.h"

namespace lomvara {

namespace {

std::string GroupName(gid_t id) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return FileGroupName(id);
    // The name lies in the local buffer, so it must be copied into the returned string here.
    return found->gr_name;
}

std::optional<UserAccount> Account(uid_t id) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return FileUserAccount(id);
    return UserAccount{found->pw_name, found->pw_gid};
}

bool ProgramHasGroup(gid_t id) {
    // getgroups need not include the effective group, so that is compared first.
    if (::getegid() == id) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(count, groups.data()), 0)));
    return std::ranges::find(groups, id) != groups.end();
}

// The groups the user database gives the user: what the next login will hold.
bool UserListedInGroup(gid_t id) {
    const auto user = Account(::getuid());
    if (!user) return false;
    if (FileGroupListsMember(id, user->name)) return true;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // When 64 entries are too few, the call fails and sets count to the number needed: with 80
    // groups the second call gets room for 80.
    if (::getgrouplist(user->name.c_str(), user->group, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(user->name.c_str(), user->group, groups.data(), &count) < 0) return false;
    }
    groups.resize(static_cast<std::size_t>(count));
    return std::ranges::find(groups, id) != groups.end();
}

}  // namespace

Error PermissionError(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return NoAccessError({path, {}, {}, false, false, false});
    const auto owner = Account(status.st_uid);
    // Both group bits must be set: mode 0660 passes, 0640 does not.
    return NoAccessError({path, owner ? owner->name : std::string(), GroupName(status.st_gid),
                          (status.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP),
                          ProgramHasGroup(status.st_gid), UserListedInGroup(status.st_gid)});
}

}  // namespace lomvara
