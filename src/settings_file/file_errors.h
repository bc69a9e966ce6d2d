#pragma once
// The messages of a failed read or save, shared by the POSIX and the Windows file code: both
// speak of a failure by its errno (Windows' own numbers are translated first).

#include <string>

#include "base/result.h"

namespace lomvara {

inline constexpr const char* kNotRegularFileReason = "это не обычный файл";
inline constexpr const char* kTooLargeFileReason =
    "файл больше 1 МиБ, файл настроек не бывает таким большим";

Error FileReadError(const std::string& path, ErrorKind kind, const std::string& reason);
Error FileReadError(const std::string& path, int error);
Error FileWriteError(const std::string& path, ErrorKind kind, const std::string& reason);
Error FileWriteError(const std::string& path, int error);

}  // namespace lomvara
