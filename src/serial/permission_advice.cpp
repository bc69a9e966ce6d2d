#include "serial/permission_advice.h"

namespace lomvara {

namespace {

bool GroupLetsUsersIn(const PortPermissions& permissions) {
    return permissions.groupMayReadAndWrite && !permissions.group.empty() && permissions.group != "root";
}

std::string WhoMayOpen(const PortPermissions& permissions) {
    if (permissions.owner.empty() || permissions.owner == "root")
        return "Открыть его может только администратор (root)";
    return "Открыть его могут только пользователь «" + permissions.owner + "» и администратор (root)";
}

}  // namespace

Error NoAccessError(const PortPermissions& permissions) {
    const std::string denied = "Нет доступа к порту " + permissions.path + ". ";
    // Holding the group and still refused: something other than the group stands in the way.
    if (!GroupLetsUsersIn(permissions) || permissions.programHasGroup) {
        return {ErrorKind::Permission, denied + WhoMayOpen(permissions)};
    }
    const std::string& group = permissions.group;
    if (permissions.userListedInGroup) {
        return {ErrorKind::Permission,
                denied + "Пользователь уже в группе «" + group +
                    "», но группа действует только после нового входа: выйдите из системы и войдите заново"};
    }
    return {ErrorKind::Permission, denied + "Добавьте пользователя в группу «" + group +
                                       "» (sudo usermod -aG " + group + " $USER) и войдите в систему заново"};
}

}  // namespace lomvara
