#include "settings_file/file_errors.h"

#include <cerrno>
#include <cstring>

namespace lomvara {

namespace {

// What the user reads after "could not ...: ", for the failures a file can meet.
std::string reasonText(int error) {
    switch (error) {
        case ENOENT: return "нет такого файла или папки";
        case EACCES:
        case EPERM: return "нет прав доступа";
        case EISDIR: return "это папка, а не файл";
        case ENOTDIR: return "часть пути не является папкой";
        case ENOSPC: return "на диске нет свободного места";
#ifdef EDQUOT
        case EDQUOT: return "превышена дисковая квота";
#endif
        case EROFS: return "папка доступна только для чтения";
        case ENAMETOOLONG: return "слишком длинное имя файла";
        case EIO: return "ошибка ввода-вывода на диске";
        case EBUSY: return "файл занят другой программой";
        default: return "системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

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

Error FileReadError(const std::string& path, ErrorKind kind, const std::string& reason) {
    return {kind, "Не удалось открыть файл настроек «" + path + "»: " + reason + "."};
}

Error FileReadError(const std::string& path, int error) {
    Error failure = FileReadError(path, kindOf(error), reasonText(error));
    failure.systemError = error;
    return failure;
}

Error FileWriteError(const std::string& path, ErrorKind kind, const std::string& reason) {
    return {kind, "Не удалось сохранить файл «" + path + "»: " + reason + "."};
}

Error FileWriteError(const std::string& path, int error) {
    Error failure = FileWriteError(path, kindOf(error), reasonText(error));
    failure.systemError = error;
    return failure;
}

}  // namespace lomvara
