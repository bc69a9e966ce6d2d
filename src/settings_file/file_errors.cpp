/*
 * Builds the errors for failed reads and saves. The overloads taking an errno derive the kind and
 * reason from it, then pass through the ones taking both ready-made, so the wording around path
 * and reason stays the same either way.
 */
#include "settings_file/file_errors.h"

#include <cerrno>

#include "base/system_error_text.h"

namespace lomvara {

namespace {

// A read-only file system counts as a permission problem; a full disk (ENOSPC) falls through to
// Io.
ErrorKind kindOf(int error) {
    switch (error) {
        case ENOENT: return ErrorKind::NotFound;
        case EACCES:
        case EPERM:
        case EROFS: return ErrorKind::Permission;
        case EISDIR:
        case ENOTDIR: return ErrorKind::InvalidInput;
        default: return ErrorKind::Io;
    }
}

}  // namespace

Error FileReadError(const std::string& path, ErrorKind kind, Message reason) {
    return {kind, {MessageId::SettingsFileNotOpened, {{"path", path}, {"reason", std::move(reason)}}}};
}

Error FileReadError(const std::string& path, int error) {
    Error failure = FileReadError(path, kindOf(error), SystemErrorText(error));
    // Set afterwards, since the overload called above receives only the kind and text, not the
    // number.
    failure.systemError = error;
    return failure;
}

Error FileWriteError(const std::string& path, ErrorKind kind, Message reason) {
    return {kind, {MessageId::FileNotSaved, {{"path", path}, {"reason", std::move(reason)}}}};
}

Error FileWriteError(const std::string& path, int error) {
    Error failure = FileWriteError(path, kindOf(error), SystemErrorText(error));
    failure.systemError = error;
    return failure;
}

}  // namespace lomvara
