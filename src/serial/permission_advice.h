#pragma once
// What to tell a user who may not open a port: which group to join, or to log in again, or
// that only the administrator can help. A group is worth naming only when joining it would
// let the user in: one that may read and write the device, and is not root.

#include <string>

#include "base/result.h"

namespace lomvara {

// What the system says about the device and the user, gathered by the platform's port code.
struct PortPermissions {
    std::string path;
    std::string owner;             // the device's owner, a user name
    std::string group;             // the device's group, a group name
    bool groupMayReadAndWrite;     // the group has both rights on the device
    bool programHasGroup;          // the running program holds the group
    bool userListedInGroup;        // the user database puts the user in the group
};

Error NoAccessError(const PortPermissions& permissions);

}  // namespace lomvara
