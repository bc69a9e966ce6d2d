#include "base/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace lomvara {

std::string SystemErrorText(int error) {
    switch (error) {
        case ENOENT: return "нет такого файла или папки";
        case EACCES:
        case EPERM: return "нет прав доступа";
        case EBUSY: return "устройство занято";
        case EISDIR: return "это папка, а не файл";
        case ENOTDIR: return "часть пути не является папкой";
        case ENAMETOOLONG: return "слишком длинное имя файла";
        case ELOOP: return "символические ссылки в пути ссылаются друг на друга по кругу";
        case ENOSPC: return "на диске нет свободного места";
        case EDQUOT: return "превышена дисковая квота";
        case EROFS: return "файловая система доступна только для чтения";
        case EIO: return "ошибка ввода-вывода на устройстве";
        case ENXIO:
        case ENODEV: return "устройство отсутствует";
        case EMFILE:
        case ENFILE: return "открыто слишком много файлов";
        case ENOMEM: return "не хватает памяти";
        default: return "системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

}  // namespace lomvara
