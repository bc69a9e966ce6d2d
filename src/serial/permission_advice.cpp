#include "serial/permission_advice.h"

namespace lomvara {

namespace {

bool GroupLetsUsersIn(const PortPermissions& permissions) {
    return permissions.groupMayReadAndWrite && !permissions.group.empty() && permissions.group != "root";
}

// Without a user database (a static program in a bare root) the device's owner and group have
// no names: better to say so than to name root as the only one who may open it.
bool NamesUnknown(const PortPermissions& permissions) {
    return permissions.owner.empty() || (permissions.groupMayReadAndWrite && permissions.group.empty());
}

Message WhoMayOpen(const PortPermissions& permissions) {
    if (NamesUnknown(permissions)) return {MessageId::PortAccessUnknown, {{"port", permissions.path}}};
    if (permissions.owner == "root") return MessageId::PortOpensOnlyForRoot;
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
