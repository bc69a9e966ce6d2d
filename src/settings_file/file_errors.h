#pragma once
// The messages of a failed read or save, shared by the POSIX and the Windows file code: both
// speak of a failure by its errno (Windows' own numbers are translated first).

#include <string>

#include "base/result.h"

namespace lomvara {

Error FileReadError(const std::string& path, ErrorKind kind, Message reason);
Error FileReadError(const std::string& path, int error);
Error FileWriteError(const std::string& path, ErrorKind kind, Message reason);
Error FileWriteError(const std::string& path, int error);

}  // namespace lomvara
