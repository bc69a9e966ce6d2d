#pragma once
// The device's owner, group and rights and the user's groups, read from the system and its user
// database, turned into the advice for a port the user may not open.

#include <string>

#include "serial/permission_advice.h"

namespace lomvara {

Error PermissionError(const std::string& path);

}  // namespace lomvara
