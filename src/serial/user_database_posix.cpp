/*
 * Finds accounts and groups by scanning the text of /etc/passwd and /etc/group. One lookup returns
 * the split fields of the first line with the wanted id, and the queries built on it pick the
 * name, the primary group or the member list by position. No state is kept here between calls.
 */
#include "serial/user_database_posix.h"

#include <algorithm>
#include <charconv>

#include "serial/folder_entries_posix.h"

namespace lomvara {

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // At the last field end is npos, and substr clips the oversized length to the rest. Empty
        // fields are kept, so "a::b" gives three and later positions never shift.
        fields.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> UserDatabaseLine(std::string_view text, unsigned id) {
    for (const std::string& line : Split(text, '\n')) {
        std::vector<std::string> fields = Split(line, ':');
        // Requiring four fields is what lets callers index fields[3] unchecked.
        if (fields.size() < 4 || fields[0].empty()) continue;
        unsigned lineId = 0;
        const std::string& number = fields[2];
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), lineId);
        // The number must fill the whole field: "12x" stops at the x and is skipped.
        if (error == std::errc{} && end == number.data() + number.size() && lineId == id) return fields;
    }
    return {};
}

std::optional<UserAccount> FileUserAccount(uid_t id) {
    const std::vector<std::string> fields = UserDatabaseLine(SystemFileText("/etc/passwd"), id);
    if (fields.empty()) return std::nullopt;
    unsigned group = 0;
    const std::string& number = fields[3];
    if (std::from_chars(number.data(), number.data() + number.size(), group).ec != std::errc{}) return std::nullopt;
    return UserAccount{fields[0], static_cast<gid_t>(group)};
}

std::string FileGroupName(gid_t id) {
    const std::vector<std::string> fields = UserDatabaseLine(SystemFileText("/etc/group"), id);
    return fields.empty() ? std::string() : fields[0];
}

bool FileGroupListsMember(gid_t id, const std::string& user) {
    const std::vector<std::string> fields = UserDatabaseLine(SystemFileText("/etc/group"), id);
    if (fields.empty()) return false;
    const std::vector<std::string> members = Split(fields[3], ',');
    return std::find(members.begin(), members.end(), user) != members.end();
}

}  // namespace lomvara
