/*
 * Turns facts already gathered about a device and its user into one permission error, making no
 * system calls itself. The group is checked first; when joining it would not help, the advice
 * falls back to the owner.
 */
#include "serial/permission_advice.h"

namespace lomvara {

namespace {

bool GroupLetsUsersIn(const PortPermissions& permissions) {
    return permissions.groupMayReadAndWrite && !permissions.group.empty() && permissions.group != "root";
}

Message WhoMayOpen(const PortPermissions& permissions) {
    // An empty owner, meaning no name was found, gets the same advice as root.
    if (permissions.owner.empty() || permissions.owner == "root") return MessageId::PortOpensOnlyForRoot;
    return {MessageId::PortOpensOnlyForOwner, {{"owner", permissions.owner}}};
}

Error Denied(const PortPermissions& permissions, Message advice) {
    return {ErrorKind::Permission,
            {MessageId::PortNoAccessAdvice, {{"port", permissions.path}, {"advice", std::move(advice)}}}};
}

}  // namespace

Error NoAccessError(const PortPermissions& permissions) {
    // Holding the group and still refused: something other than the group stands in the way.
    if (!GroupLetsUsersIn(permissions) || permissions.programHasGroup) {
        return Denied(permissions, WhoMayOpen(permissions));
    }
    const Argument group{"group", permissions.group};
    // Listed but not held: a running session keeps the groups it logged in with.
    if (permissions.userListedInGroup) return Denied(permissions, {MessageId::PortGroupNeedsNewLogin, {group}});
    return Denied(permissions, {MessageId::PortJoinGroup, {group}});
}

}  // namespace lomvara
